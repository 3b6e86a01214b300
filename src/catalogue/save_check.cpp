/*
 * Tries to create a file in the catalogue's place and, on failure, builds a message from the
 * current directory and the file's reason.
 */
#include "catalogue/save_check.h"

#include "catalogue/catalogue_file.h"
#include "platform/dos/file.h"
#include "platform/dos/file_system.h"

std::string CatalogueSaveCheck() {
    dos::File file;
    if (file.Create(CatalogueFileName) == dos::Error::None)
        return {};  // the new file goes again with file
    return "The catalogue cannot be saved in " + dos::FileSystem::Instance().CurrentDir() + " (" +
           file.Reason() + "); put that right before leaving, or the changes cannot be kept.";
}
