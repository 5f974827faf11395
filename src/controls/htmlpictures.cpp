// Pictures of the mini-HTML renderer: loading by address, decoding on a worker thread, fitting and scaled copies,
// the picture cache and the named picture container.
#include "controls/htmlpictures.h"

#include "platform/uThread.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Pictures larger than this are not read from files or resources.
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;
// Decoded pictures with more pixels than this are refused (about 256 MB of 32-bit pixels).
constexpr qint64 MaxPicturePixels = 64 * 1024 * 1024;

QImage DecodeAs(const QByteArray &Data, const char *Format)
{
    QBuffer Buffer;
    Buffer.setData(Data);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, Format);
    const QSize Size = Reader.size();
    if (!Size.isValid() || qint64(Size.width()) * Size.height() > MaxPicturePixels)
        return QImage();
    return Reader.read();
}

QByteArray ReadLimited(QFile &File)
{
    if (File.size() > MaxPictureBytes || !File.isOpen())
        return QByteArray();
    return File.read(MaxPictureBytes);
}

QByteArray ReadResource(const QString &Name)
{
    QFile File(Name);
    File.open(QIODevice::ReadOnly);
    return ReadLimited(File);
}

// Reads a regular file into Data; false for devices, pipes, folders and missing files. The file is checked once it
// is open, without waiting for a writer, so that it cannot be swapped for a pipe between the check and the read.
bool ReadRegularFile(const QString &Path, QByteArray &Data)
{
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    struct stat Info;
    QFile File;
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) ||
        !File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Fd);
        return false;
    }
    Data = ReadLimited(File);
    return true;
}

} // namespace

// Decodes one picture: waits 100 ms, tries PNG and then JPEG, and hands the image to the picture on the main thread
// unless the picture was freed meanwhile; a successful decode repaints the owner control when it still exists.
class TDownLoadThread : public TThread
{
public:
    static void Run(QWidget *Owner, const QByteArray &Data, THTMLPicture *Picture, const std::shared_ptr<int> &Alive)
    {
        std::unique_ptr<TDownLoadThread> Thread(new TDownLoadThread(Owner, Data, Picture, Alive));
        Thread->SetStartDelay(100);
        Thread->SetFreeOnTerminate(true);
        Started(std::move(Thread));
    }

protected:
    void Execute() override
    {
        if (Terminated())
            return;
        QImage Image = DecodeAs(FData, "PNG");
        if (Image.isNull())
            Image = DecodeAs(FData, "JPEG");
        FData.clear();
        if (Terminated())
            return;
        THTMLPicture *Picture = FPicture;
        QPointer<QWidget> Owner = FOwner;
        Synchronize(FGuard, [Picture, Owner, Image] {
            Picture->SetDecoded(Image);
            if (!Image.isNull() && Owner)
                Owner->update();
        });
    }

private:
    TDownLoadThread(QWidget *Owner, const QByteArray &Data, THTMLPicture *Picture, const std::shared_ptr<int> &Alive)
        : FOwner(Owner), FData(Data), FPicture(Picture), FGuard(Alive)
    {
    }

    QPointer<QWidget> FOwner;
    QByteArray FData;
    THTMLPicture *FPicture;
    TSyncGuard FGuard;
};

QRect HTMLFitRect(int w, int h, int W, int H)
{
    int NewW = w;
    int NewH = h;
    if ((w > W || h > H) && w > 0 && h > 0) {
        const double Ratio = double(w) / double(h);
        if (h < w) {
            NewH = int(W / Ratio);
            NewW = W;
            if (NewH > H) {
                NewH = H;
                NewW = int(Ratio * H);
            }
        } else {
            NewW = int(Ratio * H);
            NewH = H;
            if (NewW > W) {
                NewH = int(W / Ratio);
                NewW = W;
            }
        }
    }
    return QRect((W - NewW) / 2, (H - NewH) / 2, NewW, NewH);
}

THTMLPicture::THTMLPicture(QWidget *Owner) : FOwner(Owner), FAlive(NewAliveToken()) {}

void THTMLPicture::SetRequestedSize(int Width, int Height)
{
    FRequestedWidth = qMax(0, Width);
    FRequestedHeight = qMax(0, Height);
}

void THTMLPicture::LoadFromAddress(const QString &Address)
{
    FAddress = Address;
    const QString Upper = Address.left(7).toUpper();
    if (Upper.startsWith(QLatin1String("RES://"))) {
        const QString Name = QStringLiteral(":/") + Address.mid(6);
        if (QFileInfo(Name).isFile())
            LoadFromData(ReadResource(Name));
    } else if (Upper == QLatin1String("FILE://")) {
        // Only regular files: devices, pipes and folders would block or never end.
        const QString Path = Address.mid(7);
        if (QByteArray Data; ReadRegularFile(Path, Data))
            LoadFromData(Data);
    } else {
        FRemoteAddress = Address;
    }
}

void THTMLPicture::LoadFromData(const QByteArray &Data)
{
    FNotLoaded = true;
    FLoading = true;
    TDownLoadThread::Run(FOwner, Data, this, FAlive);
}

void THTMLPicture::SetDecoded(const QImage &Image)
{
    FFull = Image;
    FCurrent = Image;
    FScaled = false;
    FNotLoaded = Image.isNull();
    FLoading = false;
    if (!Image.isNull() && FRequestedWidth > 0 && FRequestedHeight > 0) {
        const QRect Fit = HTMLFitRect(Image.width(), Image.height(), FRequestedWidth, FRequestedHeight);
        UpdateScaledCopy(Fit.width(), Fit.height());
    }
}

void THTMLPicture::UpdateScaledCopy(int W, int H)
{
    if (FFull.isNull() || FFull.width() <= 0 || FFull.height() <= 0 || W <= 0 || H <= 0)
        return;
    const bool MakeCopy =
        FScaled ? (W > FCurrent.width() && H > FCurrent.height()) : (W < FFull.width() && H < FFull.height());
    if (!MakeCopy)
        return;
    QImage Copy = FFull.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FScaled = !Copy.isNull();
    FCurrent = FScaled ? Copy : FFull;
}

void THTMLPicture::Draw(THTMLCanvas &Canvas, const QRect &Box)
{
    UpdateScaledCopy(Box.width(), Box.height());
    Canvas.DrawImage(Box.topLeft(), FCurrent);
}

void THTMLPicture::Assign(const THTMLPicture &Other)
{
    FFull = Other.FFull;
    FCurrent = Other.FCurrent;
    FScaled = Other.FScaled;
    FNotLoaded = Other.FNotLoaded;
    FLoading = false;
    FRequestedWidth = Other.FRequestedWidth;
    FRequestedHeight = Other.FRequestedHeight;
    FAddress = Other.FAddress;
    FRemoteAddress = Other.FRemoteAddress;
}

THTMLPicture *THTMLPictureCache::AddPicture()
{
    while (int(FPictures.size()) > FMaxCount)
        FPictures.erase(FPictures.begin());
    FPictures.push_back(std::make_unique<THTMLPicture>());
    return FPictures.back().get();
}

THTMLPicture *THTMLPictureCache::FindPicture(const QString &Address) const
{
    for (const auto &Picture : FPictures)
        if (Picture->Address() == Address)
            return Picture.get();
    return nullptr;
}

void TPictureItem::Assign(const TPictureItem &Other)
{
    Name = Other.Name;
    Tag = Other.Tag;
    FPicture.Assign(Other.FPicture);
}

TPictureItem *TPictureCollection::Add()
{
    FItems.push_back(std::make_unique<TPictureItem>());
    return FItems.back().get();
}

TPictureContainer::TPictureContainer(QObject *Parent) : QObject(Parent), FItems(std::make_unique<TPictureCollection>())
{
}

void TPictureContainer::SetItems(std::unique_ptr<TPictureCollection> Items)
{
    FItems = Items ? std::move(Items) : std::make_unique<TPictureCollection>();
}

THTMLPicture *TPictureContainer::FindPicture(const QString &Name) const
{
    for (int I = 0; I < FItems->Count(); ++I)
        if (FItems->Item(I)->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return FItems->Item(I)->Picture();
    return nullptr;
}
