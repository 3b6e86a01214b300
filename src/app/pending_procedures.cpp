#include "app/procedures.h"

// Commands whose subsystems are not built yet do nothing.
void AddDrawing() {}
void EditDrawing() {}
void RemoveDrawing() {}
void UpdateWeed() {}
