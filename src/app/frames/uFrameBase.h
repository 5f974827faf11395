// TfFrameBase: the base of every content frame of the main window (title, header switch, margin, the grey-band look
// of a collapsed frame, the event through which a frame reports to its owner, the entry point through which the owner
// passes frame messages, and named value queries); and the numbered frame messages.
#pragma once

#include <QFrame>
#include <QString>
#include <functional>

class TfFrameBase;
class QObject;

// Frame messages: what a frame reports to its owner (DoFrameEvent) and what the owner passes on (Notify). Data is the
// sender's product grid, the cart object, or null.
enum TFrameMessage : int {
    fmCartChanged = 100,          // cart contents changed
    fmOrdersChanged = 101,        // orders changed
    fmCartSwitched = 102,         // cart switched or its lines changed (Data: the cart object)
    fmFavoriteAdded = 103,        // product added to the favourites (Data: grid)
    fmFavoriteRemoved = 104,      // product removed from the favourites (Data: grid)
    fmOrderToFavorites = 105,     // the products of a new order were added to the favourites
    fmTicketsChanged = 106,       // tickets changed (never routed; passed to the tickets frame directly)
    fmOrderFilesChanged = 107,    // order files changed or a file was downloaded
    fmShowGeneralList = 108,      // search applied: show the general list or search result
    fmProductFocusChanged = 109,  // product list focus or filter changed (Data: grid)
    fmReloadCart = 110,           // reload the cart
    fmPricesChanged = 111,        // prices, stock column or customer changed
    fmCartCustomerChanged = 112,  // customer of the cart changed
    fmRepaintCounts = 113,        // general list shown: repaint counts
    fmShowProductInCatalog = 114, // show this product in the catalog (Data: grid)
    fmSearchNodeChanged = 115,    // search node changed: drop the general-list node's kept rows
};

// The owner's handler of a frame's reports: (the frame, the message code, the data).
using TFrameEvent = std::function<void(TfFrameBase *Sender, int Code, QObject *Data)>;

class TfFrameBase : public QFrame
{
    Q_OBJECT

public:
    // Size of a new frame.
    static constexpr int DesignWidth = 320;
    static constexpr int DesignHeight = 240;
    static constexpr int DefaultMargin = 5;
    // Width up to which, and height up to the margin, a frame shows as a grey band.
    static constexpr int CollapsedWidth = 5;
    static constexpr int CollapsedBorder = 5;

    explicit TfFrameBase(QWidget *Parent = nullptr);

    const QString &Title() const { return FTitle; }
    // Calls TitleChanging first when the text differs from the current title, then stores the (possibly changed) text.
    void SetTitle(const QString &Text);
    bool ShowHeader() const { return FShowHeader; }
    // Stores the value and calls ShowHeaderChanged, also when it did not change.
    void SetShowHeader(bool Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    // Reserved for the frames' own use; 0 at creation.
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    const TFrameEvent &OnFrameEvent() const { return FOnFrameEvent; }
    void SetOnFrameEvent(TFrameEvent Handler) { FOnFrameEvent = std::move(Handler); }
    // Calls the owner's handler with this frame, Code and Data; nothing without a handler.
    void DoFrameEvent(int Code, QObject *Data = nullptr);

    // A frame message from the owner; nothing in the base.
    virtual void Notify(int Code, QObject *Data);
    // Before a new title is stored; a frame may change the text.
    virtual void TitleChanging(QString &NewTitle);
    // After ShowHeader was set.
    virtual void ShowHeaderChanged(bool Value);
    // Named values a frame offers; 0, 0 and empty in the base.
    virtual double GetFloatValue(const QString &Name);
    virtual int GetIntValue(const QString &Name);
    virtual void GetTextValue(const QString &Name, QString &Text);

    // True while the frame shows as a grey band (not wider than CollapsedWidth or not taller than the margin).
    bool Collapsed() const { return FCollapsed; }

protected:
    void resizeEvent(QResizeEvent *Event) override;
    // The resize look: minimum width CollapsedWidth and height Margin; a frame wider than that and taller than its
    // margin has the window colour and no border, otherwise the button-shadow colour and a border of 5.
    void FrameResize();

private:
    QString FTitle;
    int FTag = 0;
    int FMargin = DefaultMargin;
    TFrameEvent FOnFrameEvent;
    bool FShowHeader = true;
    bool FCollapsed = false;
    bool FLookSet = false;
};
