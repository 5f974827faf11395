// The program's message dialogs: a small modal window whose message is mini-HTML, sized to its text, with the
// Windows message box button sets, icons and results; and the fade-out of the login window's long operations.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QPushButton;
class TsHtmlLabel;

// Button sets.
constexpr int mbOK = 0;
constexpr int mbYesNoCancel = 3;
constexpr int mbYesNo = 4;
// Icons; any other value shows the information picture.
constexpr int mbIconError = 16;
constexpr int mbIconQuestion = 32;
constexpr int mbIconWarning = 64;
// Results.
constexpr int mrOK = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

class TfDialogHtml : public QDialog
{
    Q_OBJECT

public:
    // Space the message label keeps around its text, and the label's widest text area.
    static constexpr int LabelLeft = 64;
    static constexpr int LabelTop = 18;
    static constexpr int LabelMaxWidth = 400;
    static constexpr int BottomHeight = 41;
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonGap = 10;

    explicit TfDialogHtml(QWidget *Parent = nullptr);

    // The message (mini-HTML); plain texts spliced into it must go through HTMLEscape first.
    void SetMessage(const QString &Text);
    QString Message() const;
    void SetButtons(int Value) { FButtons = Value; }
    int Buttons() const { return FButtons; }
    void SetIcon(int Value) { FIcon = Value; }
    int Icon() const { return FIcon; }

    // Sizes the window to the message and shows the buttons and the picture of the button set and icon; showing
    // does it by itself.
    void FormShow();

    QWidget *pClient;
    QWidget *pBottom;
    QLabel *Image;
    TsHtmlLabel *Label;
    QPushButton *bOK, *bYes, *bNo, *bCancel;
    QAction *aOK, *aYes, *aNo, *aCancel;

protected:
    void showEvent(QShowEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

public slots:
    // Closing the window any other way than by a button answers Cancel.
    void reject() override;

private:
    void UpdateActions();
    void PlaceButtons();

    int FButtons = mbOK;
    int FIcon = 0;
};

// Shows Text (mini-HTML) under Caption with a button set and an icon, modally; returns the result.
int ShowDialogHtml(const QString &Text, const QString &Caption, int Buttons, int Icon);
// "Ошибка", OK, error picture.
int MsgError(const QString &Text);
// "Внимание", OK, warning picture.
int MsgInformation(const QString &Text);
// "Вопрос", Yes and No, question picture; mrYes when the user agreed.
int MsgQuestion(const QString &Text);
// "Вопрос", Yes, No and Cancel, question picture.
int MsgQuestionCancel(const QString &Text);

// Makes no window; what it returns is what FadeOutForm is given.
QWidget *CreateShadowForm(QWidget *Form);
// Fades a window out in eleven steps of 20 ms, then frees it and clears the reference; nothing without a window.
void FadeOutForm(QWidget *&Form);
