#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "floodtower: not available yet\n");
  return 2;
}
