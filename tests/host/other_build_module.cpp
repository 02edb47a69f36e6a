// A print module of another build: its identity is not this build's, so the
// program refuses it without calling its entry.

#include <cstdlib>

extern "C" {

__attribute__((visibility("default"))) extern const char talverine_print_module_identity[] = "0.0.0-another";

__attribute__((visibility("default"))) const void* talverine_print_module() { std::abort(); }

}  // extern "C"
