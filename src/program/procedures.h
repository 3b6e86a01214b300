#pragma once

#include <cstdint>

class TView;

// The procedure of each menu command, each in the subsystem that owns it.
void AddDrawing();
void EditDrawing();
void DisplayDrawing();
void RemoveDrawing();
void ShowReport(int kind);
void LaunchProgram();
void UpdateWeed();
void ConfigureSettings();
void ShowStatistics();
void AddManyDrawings();
void FindDrawings();
void ExportCatalogue();
void OpenDrawing();
// requester: the view that asked (the event's InfoPtr); it outlives the call.
void ChoosePrinter(TView* requester);
