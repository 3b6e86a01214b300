#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/drawing.h"
#include "platform/tv/collection.h"
#include "storage/stream_file.h"

inline constexpr const char* CatalogFileName = "vesk.dat";

// The longest stored drawing: type number, number, name and directory (each a length byte and
// up to 255 characters), size, two dates of 8 characters, four texts and the kind. A catalogue
// file is never larger than a list of the most drawings a count can name, each as long as that.
inline constexpr int64_t LargestStoredDrawing = 2 + 2 + 256 + 256 + 4 + 9 + 9 + 4 * 256 + 2;
inline constexpr int64_t CatalogueFileMaxBytes = StoredListMaxBytes(LargestStoredDrawing);

// The catalogue's start-up step: declares its stored types (the settings' too) and clears the
// dirty flag and the numbering.
void InitCatalogUnit();

// What the user must be told after loading; empty when all went well.
struct TLoadReport {
    std::vector<std::string> Messages;
    bool ReadOnly = false;  // the catalogue file may not be written: changes cannot be saved
    // The catalogue file holds more drawings than a catalogue takes: what was read and what was
    // left out, for the user to learn before a save could drop them; empty when it holds no more.
    std::string Unheld;
};

// Reads "vesk.dat" and "vesk.cfg" from the current directory and builds the catalogue, the
// settings, the name lists and the numbering. Damaged files give what they held; they are
// copied aside before anything can overwrite them, and so is a catalogue file holding more
// drawings than were read (see TLoadReport::Unheld).
TLoadReport LoadCatalogue();

// The three name lists and the numbering, made anew from the whole catalogue.
void BuildNameLists();

// Writes "vesk.dat" when the catalogue has changed since it was read or last saved, under the
// save lock (storage/save_lock.h); with disposeLists, then destroys the catalogue and the name
// lists. Gives the message for the user when writing failed (the old file stays whole and the
// catalogue in memory as it was); empty when all went well.
std::string SaveCatalogue(bool disposeLists);

// For a catalogue that could not be saved: writes it whole to the first place that takes it,
// "vesk.dat.unsaved" beside the catalogue, then in the home directory, the XDG state directory,
// $TMPDIR and /tmp, whether or not a drive shows them, so that a run nobody can be asked about
// (the terminal gone) loses nothing. Gives the host path written, or empty when no place took it.
std::string RescueCatalogue();

// A catalogue file read for another program, changing nothing on disk: the whole catalogue,
// or none and the reason it could not be read whole.
struct TCatalogueRead {
    std::unique_ptr<TDrawingCollection> Drawings;
    std::string Failure;
};
TCatalogueRead ReadCatalogueFile(std::string_view dosPath);
