#include "catalog/catalog.h"

std::unique_ptr<TDrawingCollection> Drawings;
std::unique_ptr<TStringCollection> Clients;
std::unique_ptr<TStringCollection> Products;
std::unique_ptr<TStringCollection> Salesmen;
uint16_t LastNumber = 0;
bool CatalogDirty = false;
