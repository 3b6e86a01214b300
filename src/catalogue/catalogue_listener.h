#pragma once

// What the catalogue tells the one who shows it (the application): data code opens no window
// and sends no command, it tells this. Every call comes at once, on the thread that changed the
// catalogue; none may change the catalogue in turn.
class TCatalogueListener {
  public:
    virtual ~TCatalogueListener() = default;

    // Entries were changed, their count staying: views that show them draw them again.
    virtual void Changed() {}
    // Entries were added or taken out.
    virtual void CountChanged() {}
    // A merge with another user's save put another collection in place of the drawings: every
    // pointer and position into the old one is void, and a view that keeps them builds them
    // anew from the catalogue as it is now.
    virtual void Replaced() {}
    // Long work on the catalogue's file (reading or writing it whole) begins; the user waits
    // until it ends. Nothing can stop it.
    virtual void WorkBegins() {}
    // One step of long work is done (a record read, an entry looked at): the clock keeps going.
    virtual void WorkStep() {}
    virtual void WorkEnds() {}
};
