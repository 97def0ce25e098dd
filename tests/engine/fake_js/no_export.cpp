// A library without the encoder.
extern "C" __attribute__((visibility("default"))) int something_else() { return 0; }
