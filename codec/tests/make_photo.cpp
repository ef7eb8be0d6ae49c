// make_photo FILE WIDTH HEIGHT SEED [words]: writes one generated photograph,
// for the sample run and the benchmark. Words: grey cmyk ycck, progressive
// arithmetic extended, exif, restart, 444, q=N, comment=TEXT.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/tests/photo.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_photo FILE WIDTH HEIGHT SEED [words]\n");
    return 2;
  }
  photos::PhotoSpec spec;
  spec.width = std::atoi(argv[2]);
  spec.height = std::atoi(argv[3]);
  spec.seed = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
  for (int i = 5; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "grey")
      spec.colour = photos::Colour::grey;
    else if (word == "cmyk")
      spec.colour = photos::Colour::cmyk;
    else if (word == "ycck")
      spec.colour = photos::Colour::ycck;
    else if (word == "progressive")
      spec.coding = photos::Coding::progressive;
    else if (word == "arithmetic")
      spec.coding = photos::Coding::arithmetic;
    else if (word == "extended")
      spec.coding = photos::Coding::extended;
    else if (word == "exif")
      spec.exif = true;
    else if (word == "restart")
      spec.restartRows = 2;
    else if (word == "444")
      spec.lumaSampling = 1;
    else if (word.rfind("q=", 0) == 0)
      spec.quality = std::atoi(word.c_str() + 2);
    else if (word.rfind("comment=", 0) == 0)
      spec.comment = word.substr(8);
    else {
      std::fprintf(stderr, "make_photo: unknown word %s\n", word.c_str());
      return 2;
    }
  }
  std::string error;
  if (spec.width <= 0 || spec.height <= 0 || !photos::writePhoto(argv[1], spec, &error)) {
    std::fprintf(stderr, "make_photo: %s\n", error.empty() ? "bad size" : error.c_str());
    return 1;
  }
  return 0;
}
