// The account activation check: asks the server whether the logged-in customer's account is active yet and shows
// the answer; the stored lock flag decides the result.
#pragma once

#include "core/uHttpRequest.h"

#include <QDialog>

class QAction;
class QTimer;
class TsHtmlLabel;

class TfCustomerAuthValidate : public QDialog
{
    Q_OBJECT

public:
    // The check starts this long after the window was made.
    static constexpr int StartDelay = 1000;

    explicit TfCustomerAuthValidate(QWidget *Parent = nullptr);
    ~TfCustomerAuthValidate() override;

    TsHtmlLabel *LabelState;
    QAction *aClose;
    // True once the server's answer (or the failure) has been shown.
    bool Answered() const { return FAnswered; }

    // The state line: an error (picture 12, red) or a success (picture 11).
    void ShowState(bool Error, const QString &Text);

public slots:
    void done(int Result) override;
    // Closing is possible only once the answer is in.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void StartCheck();

    QTimer *FStartTimer;
    TRequestThreadRef FRequest;
    bool FAnswered = false;
};

// Shows the activation check modally; true when the current customer's account is not locked afterwards.
bool ShowCustomerAuthValidate();
