#include "app/procedures.h"

// Commands whose subsystems are not built yet do nothing.
void AddDrawing() {}
void EditDrawing() {}
void DisplayDrawing() {}
void RemoveDrawing() {}
void ShowReport(int) {}
void LaunchProgram() {}
void UpdateWeed() {}
void ConfigureSettings() {}
void ShowStatistics() {}
