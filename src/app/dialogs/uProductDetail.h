// TfProductDetail: the one non-modal window that shows a product larger: a heading from the catalog's template, the
// pictures and, as the catalog decides, the attributes and the description; it follows the focused product while it
// is visible.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QMenu;
class QAction;
class QSplitter;
class TfFrameBase;
class TfFrameProductDescr;
class TfFrameProductImage;
class TsHtmlLabel;

class TfProductDetail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 612;
    static constexpr int DesignHeight = 431;
    static constexpr int DescriptionHeight = 222;
    // The pictures' share of the width beside the attributes, in percent, until the user moves the splitter; they
    // never become narrower than PicturesMinWidth.
    static constexpr int PicturesPercent = 55;
    static constexpr int PicturesMinWidth = 120;
    static constexpr int HeadingHeight = 55;
    // "windows/ProductDetail/ShowCaption": 1 shows the heading, 0 hides it.
    static const QString ShowCaptionKey;

    // Parent is the owner's window, which the detail window stays above.
    explicit TfProductDetail(QWidget *Parent);
    ~TfProductDetail() override;

    // Stores the product and shows it: heading, pictures (selecting PictureIndex once they arrive, -1 the first),
    // attributes and description.
    void SetProduct(int ProductId, int PictureIndex, const QString &PictureList, const QString &Number);
    void Refresh();

    int ProductId() const { return FProductId; }
    // The picture to select once the pictures arrive (-1 the first).
    int PictureIndex() const { return FPictureIndex; }
    const QString &Heading() const { return FHeading; }
    void SetShowTitle(bool Value);

    TsHtmlLabel *LabelProduct = nullptr;
    QWidget *PANEL_LEFT = nullptr;
    QWidget *PANEL_RIGHT = nullptr;
    QWidget *PANEL_RIGHT_BOTTOM = nullptr;
    QSplitter *PANEL_LEFT_SPLITTER = nullptr;
    QSplitter *PANEL_RIGHT_BOTTOM_SPLITTER = nullptr;
    QMenu *pmModules = nullptr;
    QAction *miShowTitle = nullptr;
    QAction *aClose = nullptr; // Esc
    TfFrameProductImage *FramePictures = nullptr;
    TfFrameBase *FrameAttributes = nullptr; // only when the catalog shows attributes here
    TfFrameProductDescr *FrameDescription = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    void pmModulesPopup();
    void miShowTitleClick();

    int FProductId = -1;
    int FPictureIndex = -1;
    QString FPictureList;
    QString FNumber;
    QString FHeading;
    bool FShownOnce = false;
};

// Makes the attributes frame of the detail window (set by the program when it has one; none: no attributes shown).
using TDetailAttributesFactory = std::function<TfFrameBase *(QWidget *Parent)>;
void SetProductDetailAttributesFactory(TDetailAttributesFactory Factory);

// Creates the detail window on first use (above Owner's window), moves it to the product and shows it when hidden.
void ShowProductDetail(QWidget *Owner, int ProductId, int PictureIndex, const QString &PictureList,
                       const QString &Number);
// True while the detail window exists and is visible.
bool IsProductDetailVisible();
// The detail window while it exists, else null.
TfProductDetail *ProductDetailWindow();
