#include "main/plugins.h"

#include "main/setup.h"

namespace shell {

void register_plugins(desktop::Builder& builder) {
  builder.single_instance(on_second_instance);
}

}  // namespace shell
