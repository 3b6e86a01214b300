/*
 * Tests whether the current directory takes a new file by actually creating one, and answers an
 * empty string or a message for the user.
 */
#include "catalog/save_check.h"

#include "catalog/catalog_file.h"
#include "platform/dos/file.h"
#include "platform/dos/file_system.h"

std::string CatalogueSaveCheck() {
    dos::File file;
    if (file.Create(CatalogFileName) == dos::Error::None)
        return {};  // the new file goes again with file
    return "No new file can be made in " + dos::FileSystem::Instance().CurrentDir() + " (" +
           file.Reason() + "): changes to the catalogue cannot be saved until that is put right.";
}
