// TQuantitySpinBox: a spin box of whole quantities. It takes digits only: a typed "," or "." (or any other character
// but a digit) is refused and reported, never read as a digit-group mark, so "2,5" can never become 25. A line that
// holds a fraction (an imported sheet may) shows it as it is until the user changes the value.
#pragma once

#include <QSpinBox>

class TQuantitySpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit TQuantitySpinBox(QWidget *Parent = nullptr);

    // Shows Quantity, a value with a fraction, as its text ("1.5"), on the whole value below it, without change
    // signals. A whole or negative Quantity, or one beyond the range, shows as its whole value.
    void SetFraction(double Quantity);
    // The fraction shown; nothing once the user changed the value or when none was set.
    bool HasFraction() const { return !FFractionText.isEmpty(); }
    double Fraction() const { return FFraction; }
    // The box shows its whole value from now on; FractionDropped is sent when a fraction was shown.
    void DropFraction();

signals:
    // A key that is not a digit was refused; Text is what it would have typed.
    void NotWhole(const QString &Text);
    // The fraction shown gave way to the whole value (the user typed or stepped); value() holds that value now.
    void FractionDropped();

protected:
    QValidator::State validate(QString &Text, int &Pos) const override;
    int valueFromText(const QString &Text) const override;
    QString textFromValue(int Value) const override;
    void fixup(QString &Text) const override;
    void keyPressEvent(QKeyEvent *Event) override;
    void stepBy(int Steps) override;

private:
    QString FFractionText;
    double FFraction = 0;
};
