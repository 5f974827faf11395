// THtmlViewer: the HTML viewer of the news and description pages, on a Qt text browser. Pictures are asked of the
// owner by their source text; a picture that is still coming shows a "wait" placeholder until it is replaced. Links
// are never followed: clicks are reported (anchorClicked) for the owner to handle.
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

    explicit THtmlViewer(QWidget *Parent = nullptr);

    TImageRequestEvent OnImageRequest;

    // Shows a page; pictures of the page shown before are no longer pending.
    void LoadFromString(const QString &Html);
    // Puts the picture Data in place of the placeholder of Source when the page shows that source and waits for it;
    // false when it does not, or when Data is no picture.
    bool ReplacePendingImage(const QString &Source, const QByteArray &Data);
    bool IsPending(const QString &Source) const { return FPending.contains(Source); }

    // The placeholder shown while a picture is coming.
    static QImage WaitPicture();

protected:
    QVariant loadResource(int Type, const QUrl &Name) override;

private:
    QHash<QString, QUrl> FPending; // source text -> the address the document asked for
};
