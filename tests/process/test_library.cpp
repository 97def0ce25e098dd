// A library the module tests load as "testlib.dll".
extern "C" __attribute__((visibility("default"))) int test_add(int a, int b) { return a + b; }
