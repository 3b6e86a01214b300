#include "app/procedures.h"

// Commands whose subsystems are not built yet do nothing.
void DisplayDrawing() {}
void ShowReport(int) {}
void LaunchProgram() {}
void ConfigureSettings() {}
void ShowStatistics() {}
void ChoosePrinter(TView*) {}
