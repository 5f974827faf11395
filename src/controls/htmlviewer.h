// THtmlViewer: the HTML viewer of the news and description pages, on a Qt text browser. Pictures are asked of the
// owner by their source text; a picture that is still coming shows a "wait" placeholder until it is replaced, one
// the owner refuses a blank picture. Links are never followed: clicks are reported (anchorClicked) for the owner to
// handle.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

class THtmlViewer : public QTextBrowser
{
    Q_OBJECT

public:
    // How a picture request was answered.
    enum class TImageAnswer { None, Data, Wait };
    // Source text of the picture in; its encoded data out (with Data), or nothing, or the wait placeholder.
    using TImageRequestEvent = std::function<TImageAnswer(const QString &Source, QByteArray &Data)>;

    // Pictures larger than this, in bytes or in pixels, are never decoded: the page shows them blank.
    static constexpr qint64 MaxPictureBytes = 20 * 1024 * 1024;
    static constexpr qint64 MaxPicturePixels = 40'000'000;
    // The pixels of all pictures one page shows; the pictures past it are blank. A few kilobytes of page can hold
    // many large pictures of one colour.
    static constexpr qint64 MaxPagePixels = 2 * MaxPicturePixels;

    explicit THtmlViewer(QWidget *Parent = nullptr);

    TImageRequestEvent OnImageRequest;

    // Shows a page; pictures of the page shown before are no longer pending nor counted.
    void LoadFromString(const QString &Html);
    // Puts the picture Data in place of the placeholder of Source when the page shows that source and waits for it (a
    // blank picture once the page's pixels are spent); false when it does not, or when Data is no picture.
    bool ReplacePendingImage(const QString &Source, const QByteArray &Data);
    bool IsPending(const QString &Source) const { return FPending.contains(Source); }

    // The placeholder shown while a picture is coming.
    static QImage WaitPicture();
    // What a page shows for a picture it may not have or that does not decode. Qt would look for the source itself
    // (a local file, even a pipe) when given nothing it can decode, so every refusal is this picture.
    static QImage BlankPicture();
    // True when Data is a picture within the limits (read from its header only).
    static bool PictureFits(const QByteArray &Data);
    // The picture Data holds when it fits the limits; a null image otherwise.
    static QImage DecodePicture(const QByteArray &Data);

protected:
    QVariant loadResource(int Type, const QUrl &Name) override;

private:
    QImage ImageResource(const QUrl &Name);
    // Picture, when it decoded and the page's pixels allow it; the blank picture otherwise.
    QImage Admit(const QImage &Picture);

    QHash<QString, QUrl> FPending;
    qint64 FPagePixels = 0; // of the pictures the page shows // source text -> the address the document asked for
};
