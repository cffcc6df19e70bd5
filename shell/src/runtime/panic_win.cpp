#include <windows.h>
#include <dbghelp.h>

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <mutex>
#include <system_error>

#include "runtime/panic.h"
#include "runtime/panic_os.h"

namespace runtime {
namespace {

// Static initialisers run on the main thread, before main.
const DWORD g_main_thread_id = GetCurrentThreadId();

std::wstring to_utf16(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// SetThreadDescription arrived with Windows 10 1607; looked up so that older
// systems still start.
using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);

SetThreadDescriptionFn set_thread_description() {
  static const SetThreadDescriptionFn fn = [] {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    FARPROC proc = kernel32 ? GetProcAddress(kernel32, "SetThreadDescription") : nullptr;
    return reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void (*)()>(proc));
  }();
  return fn;
}

DWORD WINAPI thread_entry(void* args) {
  os::run_thread(args);
  return 0;
}

void append_number(std::string& out, std::uint64_t value, int base, std::size_t width = 0) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  const auto len = static_cast<std::size_t>(end - digits);
  if (len < width) out.append(width - len, ' ');
  out.append(digits, len);
}

// The file name of a loaded module, without its folder.
std::string module_name(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  return to_utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::string demangle(std::string name) {
  if (name.rfind("_Z", 0) != 0) return name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (status == 0 && demangled) name = demangled;
  std::free(demangled);
  return name;
}

// dbghelp is single-threaded: every call into it holds this lock.
std::mutex& symbol_mutex() {
  static std::mutex mu;
  return mu;
}

// Call with symbol_mutex held.
bool symbols_ready() {
  static const bool ready = [] {
    SymSetOptions(SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS);
    return SymInitializeW(GetCurrentProcess(), nullptr, TRUE) != FALSE;
  }();
  return ready;
}

struct SymbolBuffer {
  SYMBOL_INFOW info;
  wchar_t name[MAX_SYM_NAME];
};

// "name+0x1f" for the function a return address points into; empty when
// unknown. Call with symbol_mutex held.
std::string symbol_at(DWORD64 return_address) {
  static SymbolBuffer buffer;
  buffer.info = SYMBOL_INFOW{};
  buffer.info.SizeOfStruct = sizeof(SYMBOL_INFOW);
  buffer.info.MaxNameLen = MAX_SYM_NAME;
  DWORD64 displacement = 0;
  // The call before the return address is what the frame was running.
  if (!SymFromAddrW(GetCurrentProcess(), return_address - 1, &displacement, &buffer.info) ||
      buffer.info.NameLen == 0) {
    return {};
  }
  const std::size_t len = std::min<std::size_t>(buffer.info.NameLen, MAX_SYM_NAME);
  std::string out = demangle(to_utf8(std::wstring_view(buffer.info.Name, len))) + "+0x";
  append_number(out, displacement + 1, 16);
  return out;
}

}  // namespace

std::string capture_backtrace(std::size_t skip) {
  constexpr DWORD kMaxFrames = 128;
  void* frames[kMaxFrames];
  // Skips this function's own frame.
  const WORD count = RtlCaptureStackBackTrace(1, kMaxFrames, frames, nullptr);
  std::lock_guard lock(symbol_mutex());
  const bool symbols = symbols_ready();
  // Picks up modules loaded since the last trace.
  if (symbols) SymRefreshModuleList(GetCurrentProcess());
  std::string out;
  for (std::size_t i = skip; i < count; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    if (address == 0) break;  // Wine walks on past the thread's first frame
    append_number(out, i - skip, 10, 4);
    out += ": ";
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(frames[i]), &module)) {
      out += module_name(module);
      out += "+0x";
      append_number(out, address - reinterpret_cast<std::uintptr_t>(module), 16);
    } else {
      out += "0x";
      append_number(out, address, 16);
    }
    std::string symbol = symbols ? symbol_at(address) : std::string();
    if (!symbol.empty()) {
      out += ' ';
      out += symbol;
    }
    out += '\n';
  }
  return out;
}

namespace os {

bool is_main_thread() { return GetCurrentThreadId() == g_main_thread_id; }

void set_current_thread_name(const std::string& name) {
  if (const auto set = set_thread_description()) set(GetCurrentThread(), to_utf16(name).c_str());
}

// CreateThread rather than _beginthreadex, whose stack size is 32-bit; the C
// runtime is a DLL and sets up its per-thread data for any thread.
NativeThread start_thread(void* args, std::size_t stack_size, bool detached) {
  // The system rounds the size up; near the top of the range that wraps.
  if (stack_size > std::numeric_limits<std::size_t>::max() / 2) {
    throw std::system_error(ERROR_NOT_ENOUGH_MEMORY, std::system_category());
  }
  const HANDLE thread =
      CreateThread(nullptr, stack_size, thread_entry, args, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
  if (detached) {
    CloseHandle(thread);
    return nullptr;
  }
  return thread;
}

void join_thread(NativeThread thread) {
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

}  // namespace os
}  // namespace runtime
