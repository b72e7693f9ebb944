/*
 * Loads the program's bitmaps from a resource-only library in the program folder into one shared
 * Pictures object and reports whether the library was missing, some pictures failed or all of them
 * loaded. LoadStartupPictures fills each slot through LoadPictureDLL and gives up on the rest once
 * the library cannot be opened; ProgramPictures is the single holder that the splash and the pages
 * read when they paint.
 */
#include "app/win32/pictures.hpp"

#include "winui/handles.hpp"

namespace kestro::app {

// The library is opened for this one picture and released when `library` leaves scope. Only a
// failed open sets libraryMissing; a picture that is absent from an opened library just returns
// null and leaves the flag alone.
HBITMAP LoadPictureDLL(const std::filesystem::path& programFolder, int id, bool& libraryMissing) {
  const auto path = programFolder / L"KESTROGui.dll";
  const winui::OwnedModule library(
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!library) {
    libraryMissing = true;
    return nullptr;
  }
  return static_cast<HBITMAP>(
      LoadImageW(library.get(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

PictureLoad LoadStartupPictures(const std::filesystem::path& programFolder, Pictures& pictures) {
  bool libraryMissing = false;
  bool allLoaded = true;
  // Once the library has failed to open, the remaining slots are skipped and keep what they held.
  // A null picture from an opened library clears allLoaded, but the following slots are still
  // tried.
  const auto load = [&](HBITMAP& slot, int id) {
    if (libraryMissing) return;
    slot = LoadPictureDLL(programFolder, id, libraryMissing);
    if (slot == nullptr) allLoaded = false;
  };
  load(pictures.splashBackground, KESTRO_PICTURE_SPLASH_BACKGROUND);
  load(pictures.mainBackground, KESTRO_PICTURE_MAIN_BACKGROUND);
  load(pictures.navigation, KESTRO_PICTURE_NAVIGATION);
  load(pictures.headerButtons, KESTRO_PICTURE_HEADER_BUTTONS);
  load(pictures.notProtected, KESTRO_PICTURE_NOT_PROTECTED);
  load(pictures.protectedPicture, KESTRO_PICTURE_PROTECTED);
  load(pictures.optionOn, KESTRO_PICTURE_OPTION_ON);
  load(pictures.optionOff, KESTRO_PICTURE_OPTION_OFF);
  load(pictures.optionOnHover, KESTRO_PICTURE_OPTION_ON_HOVER);
  load(pictures.optionOffHover, KESTRO_PICTURE_OPTION_OFF_HOVER);
  // A missing library outranks missing pictures, so LibraryMissing wins even when allLoaded is
  // also false.
  if (libraryMissing) return PictureLoad::LibraryMissing;
  return allLoaded ? PictureLoad::Loaded : PictureLoad::SomeMissing;
}

// A function-local static, so there is one Pictures per process, made on first use.
Pictures& ProgramPictures() {
  static Pictures pictures;
  return pictures;
}

}  // namespace kestro::app
