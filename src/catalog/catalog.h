#pragma once

#include <cstdint>
#include <memory>

#include "catalog/drawing.h"
#include "platform/tv/collection.h"

// The catalogue and the name lists live for the whole run; dialogs and lists only show them.
extern std::unique_ptr<TDrawingCollection> Drawings;
extern std::unique_ptr<TStringCollection> Clients;
extern std::unique_ptr<TStringCollection> Products;
extern std::unique_ptr<TStringCollection> Salesmen;
// The highest drawing number in use.
extern uint16_t LastNumber;
// The catalogue has changed since the program started; nothing clears it during a run.
extern bool CatalogDirty;

// Marks the catalogue changed; called before each change, so that what it held before the first
// one is known when another user's save must be merged.
void NoteCatalogueChange();

// Sends a command to the application at once (cmIdleRefresh, cmCountChanged); nothing happens
// while no application runs.
void NotifyApplication(uint16_t command);

// Lifetime: the notifier is a plain function, set by the application when it starts.
using TApplicationNotifier = void (*)(uint16_t command);
void SetApplicationNotifier(TApplicationNotifier notifier) noexcept;
