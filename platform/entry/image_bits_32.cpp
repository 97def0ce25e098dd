// Marks the program as a 32-bit Windows image; the layer gives it the matching views of an x64 machine.
extern "C" const int winhost_image_bits = 32;
