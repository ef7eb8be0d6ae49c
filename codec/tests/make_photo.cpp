// make_photo FILE WIDTH HEIGHT SEED [words]: writes one generated photograph,
// for the sample run and the benchmark. Words: grey cmyk ycck, progressive
// arithmetic extended, exif, restart, 444, q=N, comment=TEXT,
// taken=YYYY:MM:DD_HH:MM:SS (an Exif segment with that DateTimeOriginal), held=N (the
// scene stored as a camera held at Exif orientation N stores it, with that
// tag: the upright picture is WIDTH x HEIGHT; baseline colour or grey only).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/tests/photo.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_photo FILE WIDTH HEIGHT SEED [words]\n");
    return 2;
  }
  photos::PhotoRecipe recipe;
  int held = 1;
  recipe.width = std::atoi(argv[2]);
  recipe.height = std::atoi(argv[3]);
  recipe.seed = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
  for (int i = 5; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "grey")
      recipe.colour = photos::Colour::grey;
    else if (word == "cmyk")
      recipe.colour = photos::Colour::cmyk;
    else if (word == "ycck")
      recipe.colour = photos::Colour::ycck;
    else if (word == "progressive")
      recipe.coding = photos::Coding::progressive;
    else if (word == "arithmetic")
      recipe.coding = photos::Coding::arithmetic;
    else if (word == "extended")
      recipe.coding = photos::Coding::extended;
    else if (word == "exif")
      recipe.exif = true;
    else if (word == "restart")
      recipe.restartRows = 2;
    else if (word == "444")
      recipe.lumaSampling = 1;
    else if (word.rfind("q=", 0) == 0)
      recipe.quality = std::atoi(word.c_str() + 2);
    else if (word.rfind("held=", 0) == 0)
      held = std::atoi(word.c_str() + 5);
    else if (word.rfind("taken=", 0) == 0) {
      recipe.exif = true;
      recipe.taken = word.substr(6);
      for (char& c : recipe.taken) c = c == '_' ? ' ' : c;
    } else if (word.rfind("comment=", 0) == 0)
      recipe.comment = word.substr(8);
    else {
      std::fprintf(stderr, "make_photo: unknown word %s\n", word.c_str());
      return 2;
    }
  }
  std::string error;
  if (recipe.width <= 0 || recipe.height <= 0 || !photos::writePhoto(argv[1], recipe, &error)) {
    std::fprintf(stderr, "make_photo: %s\n", error.empty() ? "bad size" : error.c_str());
    return 1;
  }
  if (held != 1) {
    const photos::Image upright = photos::decodeJpeg(argv[1]);
    const photos::Image stored = photos::orient(upright, photos::inverseOrientation(held));
    if (!photos::writeJpeg(argv[1], stored, recipe.quality, photos::exifSegment(held), &error)) {
      std::fprintf(stderr, "make_photo: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
