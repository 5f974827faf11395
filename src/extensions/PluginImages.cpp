// The plug-ins' picture controls: a picture file, fetched from an address when it is missing, and the pictures of
// one catalog product.
#include "extensions/PluginControls.h"

#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uPictureList.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace PluginManager
{

namespace
{

constexpr int FetchTimeout = 3000;

// Shrinks but does not enlarge: 800 × 600 into 400 × 400 gives 400 × 300, while 200 × 100 comes
// back unchanged. A null picture or an empty area gives a null pixmap.
QPixmap ScaledInto(const QPixmap &Picture, QSize Size)
{
    if (Picture.isNull() || Size.isEmpty())
        return QPixmap();
    if (Picture.width() <= Size.width() && Picture.height() <= Size.height())
        return Picture;
    return Picture.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TvelpImage::TvelpImage(QWidget *Parent) : QLabel(Parent)
{
    setAlignment(Qt::AlignCenter);
    // Without an explicit minimum, a label asks for at least the size of its pixmap, and a layout
    // could not make the control smaller once a picture is shown.
    setMinimumSize(1, 1);
}

TvelpImage::~TvelpImage()
{
    // The download's callback holds a pointer to this control and must not run after it is gone.
    FFetch.Cancel();
}

// Shows an existing file at once and otherwise starts a download, if FFileNameLink is set. The
// link therefore has to be set before the file name. While the download runs, the previous picture
// stays.
void TvelpImage::SetFileName(const QString &Value)
{
    FFileName = Value;
    // A download for the previous name must not finish later and replace the new picture.
    FFetch.Cancel();
    FFetch = TRequestThreadRef();
    if (Value.isEmpty()) {
        ShowFile(QString());
        return;
    }
    if (QFileInfo::exists(Value) || FFileNameLink.isEmpty()) {
        ShowFile(Value);
        return;
    }
    auto request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    request->SetURL(FFileNameLink);
    request->SetTimeout(FetchTimeout);
    const QString target = Value.trimmed();
    FFetch = THTTPDownloadFileThread::Create(
        std::move(request),
        [this, target](THTTPRequestThread *, THTTPRequest *, int &Status, qint64, qint64) {
            // Every status other than progress ends the request. No check for success is needed,
            // because ShowFile clears the picture when the file is not there.
            if (Status == THTTPRequestThread::StatusProgress)
                return;
            // The thread is cancelled when this control goes, so the control is alive here.
            FFetch = TRequestThreadRef();
            ShowFile(target);
        },
        target);
}

void TvelpImage::ShowFile(const QString &FileName)
{
    FPicture = FileName.isEmpty() || !QFileInfo::exists(FileName) ? QPixmap() : QPixmap(FileName);
    ShowScaled();
}

void TvelpImage::ShowScaled()
{
    // Scales from the full picture in FPicture each time, so a control made small and then large
    // again loses no detail.
    setPixmap(ScaledInto(FPicture, contentsRect().size()));
}

void TvelpImage::resizeEvent(QResizeEvent *Event)
{
    QLabel::resizeEvent(Event);
    ShowScaled();
}

// ---------------------------------------------------------------------------------------------------------------

TvelpProductImages::TvelpProductImages(QWidget *Parent) : QFrame(Parent), FSlider(new TsImageSlider(this))
{
    // The product picture frame's look: the program's picture control, "no picture" for a product without any.
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSlider->setObjectName(QStringLiteral("Slider"));
    FSlider->SetShowNoImage(true);
    layout->addWidget(FSlider);
}

void TvelpProductImages::SetProductID(int Value)
{
    // Setting the same product again does not reload, even when its files have changed in the
    // meantime.
    if (Value == FProductID)
        return;
    FProductID = Value;
    FFiles.clear();
    QString number;
    QString images;
    // A negative ID or an unknown product leaves FFiles empty, and the slider then shows its "no
    // picture" image.
    if (Value >= 0 && GetProductNumberAndImages(Value, number, images))
        for (int i = 1; i <= 100; ++i) {
            const QString file = GetProductImageFile(number, i, images, true, true);
            // Stops at the first gap: with files 1, 2 and 4 only the first two are shown. A file
            // already listed also ends the search, so an answer that repeats is not added again.
            if (file.isEmpty() || FFiles.contains(file) || !QFileInfo::exists(file))
                break;
            FFiles << file;
        }
    FSlider->BeginUpdate();
    FSlider->Clear();
    for (const QString &file : std::as_const(FFiles))
        FSlider->AddItem(file);
    FSlider->EndUpdate();
}

} // namespace PluginManager
