// make-demo-catalog: writes the demo catalog, its pictures, its package and a ready client data folder.
// Usage: make-demo-catalog --out DIR [--products N] [--server URL] [--key KEY] [--search 1|2] [--no-banners]
#include "DemoCatalog.h"
#include "platform/uExceptions.h"

#include <QGuiApplication>
#include <QTextStream>

namespace
{

// Returns the exit code 2, so main can end with "return Usage(...)"; a failed build returns 1
// instead. With an empty Problem only the usage line is printed.
int Usage(const QString &Problem)
{
    QTextStream err(stderr);
    if (!Problem.isEmpty())
        err << "make-demo-catalog: " << Problem << "\n";
    err << "Usage: make-demo-catalog --out DIR [--products N] [--server URL] [--key KEY] [--search 1|2] "
           "[--no-banners]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Pictures are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform variable is set, because Qt reads it here. It must also exist
    // before the build: without a QGuiApplication the pictures carry no captions.
    QGuiApplication app(argc, argv);

    TDemoCatalogOptions options;
    QString out;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // A reference to the option itself. Taking the value moves i on but not a, so the message
        // below still names the option: "not a number after --products".
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        // An option that needs a value but comes last matches none of these branches and ends in
        // the final else as incomplete.
        if (a == "--out" && hasValue)
            out = args[++i];
        else if (a == "--products" && hasValue)
            options.Products = args[++i].toInt(&ok);
        else if (a == "--server" && hasValue)
            options.ServerAddress = args[++i];
        else if (a == "--key" && hasValue)
            options.ServerKey = args[++i];
        else if (a == "--search" && hasValue)
            options.SearchSetting = args[++i].toInt(&ok);
        else if (a == "--no-banners")
            options.BannersEnabled = false;
        else
            return Usage("unknown or incomplete argument " + a);
        // ok is changed only by the numeric options; toInt clears it when the text is no whole
        // number.
        if (!ok)
            return Usage("not a number after " + a);
    }
    if (out.isEmpty())
        return Usage("--out is required");
    // Catches zero and negative numbers, which toInt accepts.
    if (options.Products < 1)
        return Usage("--products must be at least 1");

    // Failures of the build arrive as exceptions; the message goes to stderr, so stdout holds only
    // the summary of a successful run.
    try {
        const TDemoCatalogInfo info = BuildDemoCatalog(out, options);
        QTextStream(stdout) << "catalog: " << info.CatalogFile << " (" << info.Products << " products, "
                            << info.Categories << " categories, " << info.Pictures << " pictures)\n"
                            << "package: " << info.PackageFile << " md5 " << info.PackageMd5 << "\n"
                            << "client data folder: " << info.ClientDir << "\n";
    } catch (const Exception &e) {
        QTextStream(stderr) << "make-demo-catalog: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
