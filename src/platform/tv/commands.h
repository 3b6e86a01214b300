/*
 * Numbers that travel in a message event's Command field. Commands and broadcasts share that field
 * and are told apart only by the event's What, so a new number should clash with neither group,
 * nor with 65000 and 65001, which the driver uses.
 */
#pragma once

#include <cstdint>

// Standard commands. The program's own commands live at 100-111, 198, 199, 23650 and 23760.
inline constexpr uint16_t cmValid = 0;
inline constexpr uint16_t cmQuit = 1;
inline constexpr uint16_t cmError = 2;
inline constexpr uint16_t cmMenu = 3;
inline constexpr uint16_t cmClose = 4;
inline constexpr uint16_t cmZoom = 5;
inline constexpr uint16_t cmResize = 6;
inline constexpr uint16_t cmNext = 7;
inline constexpr uint16_t cmPrev = 8;
inline constexpr uint16_t cmHelp = 9;
inline constexpr uint16_t cmOK = 10;
inline constexpr uint16_t cmCancel = 11;
inline constexpr uint16_t cmYes = 12;
inline constexpr uint16_t cmNo = 13;
// TDialog sends this as a broadcast when Enter reaches it, although it stands among the commands.
inline constexpr uint16_t cmDefault = 14;

// Broadcasts the views exchange among themselves.
inline constexpr uint16_t cmReceivedFocus = 50;
inline constexpr uint16_t cmReleasedFocus = 51;
inline constexpr uint16_t cmCommandSetChanged = 52;
inline constexpr uint16_t cmScrollBarChanged = 53;
inline constexpr uint16_t cmScrollBarClicked = 54;
inline constexpr uint16_t cmSelectWindowNum = 55;
inline constexpr uint16_t cmListItemSelected = 56;
inline constexpr uint16_t cmRecordHistory = 60;
inline constexpr uint16_t cmGrabDefault = 61;
inline constexpr uint16_t cmReleaseDefault = 62;

// Help contexts.
inline constexpr uint16_t hcNoContext = 0;
