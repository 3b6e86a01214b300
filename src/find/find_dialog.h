#pragma once

// "Find drawings", the whole command: the dialog that narrows the catalogue as the user types.
void FindDrawings();
