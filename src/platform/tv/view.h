#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tv/commands.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/event.h"
#include "platform/tv/geometry.h"

// View state flags (TView::State).
inline constexpr uint16_t sfVisible = 0x0001;
inline constexpr uint16_t sfCursorVis = 0x0002;
inline constexpr uint16_t sfCursorIns = 0x0004;
inline constexpr uint16_t sfShadow = 0x0008;
inline constexpr uint16_t sfActive = 0x0010;
inline constexpr uint16_t sfSelected = 0x0020;
inline constexpr uint16_t sfFocused = 0x0040;
inline constexpr uint16_t sfDragging = 0x0080;
inline constexpr uint16_t sfDisabled = 0x0100;
inline constexpr uint16_t sfModal = 0x0200;
inline constexpr uint16_t sfDefault = 0x0400;
inline constexpr uint16_t sfExposed = 0x0800;

// View options (TView::Options).
inline constexpr uint16_t ofSelectable = 0x0001;
inline constexpr uint16_t ofTopSelect = 0x0002;
inline constexpr uint16_t ofFirstClick = 0x0004;
inline constexpr uint16_t ofFramed = 0x0008;
inline constexpr uint16_t ofPreProcess = 0x0010;
inline constexpr uint16_t ofPostProcess = 0x0020;
inline constexpr uint16_t ofBuffered = 0x0040;
inline constexpr uint16_t ofTileable = 0x0080;
inline constexpr uint16_t ofCenterX = 0x0100;
inline constexpr uint16_t ofCenterY = 0x0200;
inline constexpr uint16_t ofCentered = 0x0300;
inline constexpr uint16_t ofValidate = 0x0400;

// How a view follows its owner's size (TView::GrowMode).
inline constexpr uint8_t gfGrowLoX = 0x01;
inline constexpr uint8_t gfGrowLoY = 0x02;
inline constexpr uint8_t gfGrowHiX = 0x04;
inline constexpr uint8_t gfGrowHiY = 0x08;
inline constexpr uint8_t gfGrowAll = 0x0F;

// How a view may be dragged (TView::DragMode).
inline constexpr uint8_t dmDragMove = 0x01;
inline constexpr uint8_t dmDragGrow = 0x02;
inline constexpr uint8_t dmLimitLoX = 0x10;
inline constexpr uint8_t dmLimitLoY = 0x20;
inline constexpr uint8_t dmLimitHiX = 0x40;
inline constexpr uint8_t dmLimitHiY = 0x80;
inline constexpr uint8_t dmLimitAll = 0xF0;

// A palette maps a view's colour index i (from 1) to entry i-1 of its bytes, an index into the
// owner's palette; at the top the index is the attribute. An empty palette passes indices on.
using TPalette = std::string_view;

// The attribute of colours a palette chain cannot map.
inline constexpr uint8_t ErrorAttr = 0xCF;
// The attribute of shadowed cells.
inline constexpr uint8_t ShadowAttr = 0x08;
// The size of a view's shadow: columns to the right, rows below.
inline constexpr TPoint ShadowSize{2, 1};

class TGroup;

// A rectangle of the screen that draws itself and handles events. Drawing goes straight into
// the screen's buffer, and only into the cells the view can be seen in: inside its owners,
// not under a sibling in front, darkened under a sibling's shadow. A view that is not on the
// screen (not inserted, hidden, or built before the program) draws nothing.
class TView {
  public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    TPoint Origin;  // in the owner's coordinates
    TPoint Size;
    TPoint Cursor;            // in the view's coordinates
    TGroup* Owner = nullptr;  // the group holding this view; null while not inserted
    uint16_t Options = 0;
    uint16_t State = sfVisible;
    uint16_t EventMask = evMouseDown | evKeyDown | evCommand;
    uint8_t GrowMode = 0;
    uint8_t DragMode = dmLimitLoY;
    uint16_t HelpCtx = hcNoContext;

    // The modal view running now (set by ExecView); null outside any ExecView.
    static TView* TheTopView;
    // Set once the input source has ended (a scripted test ran out of events): mouse and key
    // loops stop waiting.
    static bool InputEnded;

    // Drawing. DrawView draws at once when the view is on the screen; Draw fills the view.
    virtual void Draw();
    void DrawView();
    bool Exposed() const;
    virtual TPalette GetPalette() const { return {}; }
    // Maps the low and the high byte of color each through the palette chain.
    uint16_t GetColor(uint16_t color) const;
    uint8_t MapColor(uint8_t index) const;
    void WriteBuf(int x, int y, int w, int h, const TScreenCell* cells);
    void WriteLine(int x, int y, int w, int h, const TDrawBuffer& buffer);
    void WriteStr(int x, int y, std::string_view text, uint8_t color);
    void WriteChar(int x, int y, char c, uint8_t color, int count);

    // Events.
    virtual void HandleEvent(TEvent& event);
    virtual void GetEvent(TEvent& event);
    virtual void PutEvent(const TEvent& event);
    // Waits for a mouse event in mask; false when the button was released (or input ended).
    bool MouseEvent(TEvent& event, uint16_t mask);
    // Waits for a key.
    void KeyEvent(TEvent& event);
    void ClearEvent(TEvent& event);
    bool MouseInView(TPoint global) const;
    bool ContainsMouse(const TEvent& event) const;

    // Modal runs.
    virtual void EndModal(uint16_t command);
    virtual uint16_t Execute() { return cmCancel; }
    TView* TopView();

    // Data records.
    virtual bool Valid(uint16_t command);
    virtual size_t DataSize();
    virtual void GetData(void* record);
    virtual void SetData(const void* record);

    // State and focus.
    virtual void SetState(uint16_t state, bool enable);
    bool GetState(uint16_t state) const { return (State & state) == state; }
    void Select();
    bool Focus();
    void Show();
    void Hide();
    void MakeFirst();
    virtual uint16_t GetHelpCtx() const;

    // The cursor.
    void SetCursor(int x, int y);
    void ShowCursor();
    void HideCursor();
    void NormalCursor();
    void BlockCursor();

    // Geometry.
    TPoint MakeLocal(TPoint global) const;
    TPoint MakeGlobal(TPoint local) const;
    TRect GetExtent() const { return {0, 0, Size.x, Size.y}; }
    TRect GetBounds() const { return {Origin, Origin + Size}; }
    // The bounds with the shadow, when the view has one.
    TRect GetShadowedBounds() const;
    virtual void ChangeBounds(const TRect& bounds);
    virtual void CalcBounds(TRect& bounds, TPoint delta);
    virtual void SizeLimits(TPoint& min, TPoint& max);
    // Moves or sizes the view and redraws what changed.
    void Locate(TRect bounds);
    void MoveTo(int x, int y);
    void GrowTo(int x, int y);
    // Follows the mouse (dmDragMove / dmDragGrow) until the button is released.
    void DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

    // The command set shared by all views.
    static bool CommandEnabled(uint16_t command);
    static void EnableCommand(uint16_t command);
    static void DisableCommand(uint16_t command);
    static bool CommandSetChanged;

    // The sibling after / before this one in its owner's insertion order (none at the ends).
    TView* NextView() const;
    TView* PrevView() const;

  protected:
    // Redraws what lies under r (in the owner's coordinates), this view excepted.
    void DrawUnderRect(const TRect& r);

  private:
    enum class Cell { Hidden, Shown, Shadowed };
    // Whether the view's cell p can be seen, and whether a shadow lies on it.
    Cell CellAt(TPoint p) const;
};

// Delivers an event to receiver at once and answers the InfoPtr it holds afterwards when the
// receiver handled it (a handled event holds the view that took it), null otherwise.
void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);

// Hot letters: the upper-case letter between the first pair of tildes, 0 when none.
char HotKey(std::string_view text);
// The character an Alt key code stands for ('A'..'Z', '0'..'9'), 0 when none.
char GetAltChar(uint16_t keyCode);
uint16_t GetAltCode(char c);
