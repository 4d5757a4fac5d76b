// Sanitizer builds only: a sanitizer's report ends tvx by SIGABRT, whose
// handler gives the terminal back, rather than by an exit that no
// destructor follows, whose status would read as "no such image".
extern "C" const char *__asan_default_options() {
  return "abort_on_error=1:detect_leaks=1";
}

extern "C" const char *__ubsan_default_options() {
  return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}
