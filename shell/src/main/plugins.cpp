/*
 * Hands the builder the single-instance callback first, then moves in each plugin from make_all.
 */
#include "main/plugins.h"

#include "desktop/plugins/plugins.h"
#include "main/setup.h"

namespace shell {

void register_plugins(desktop::Builder& builder) {
  builder.single_instance(on_second_instance);
  for (auto& plugin : plugins::make_all()) builder.plugin(std::move(plugin));
}

}  // namespace shell
