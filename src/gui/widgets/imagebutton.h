#pragma once

#include <QLabel>
#include <QPixmap>
#include <functional>

// A picture that behaves as a button: it shows its pressed picture while the
// left mouse button is held on it and its released picture otherwise; a
// click is a left press and release over the picture. Other buttons do nothing.
class ImageButton : public QLabel
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    void setPictures(const QPixmap& up, const QPixmap& down);
    /** The pressed picture is made by down() when the button is first pressed. */
    void setPictures(const QPixmap& up, std::function<QPixmap()> down);
    /**
     * The released picture held by up; the pressed one, the program's picture
     * downName at the button's size, is made into downHolder on the first press.
     */
    void setPictures(const QLabel* up, QLabel* downHolder, const QString& downName);
    void showUp();
    void showDown();
    bool showsDown() const { return mShowsDown; }

signals:
    void mouseDown();
    void mouseUp();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap mUp;
    QPixmap mDown;
    std::function<QPixmap()> mDownLoader;
    bool mShowsDown = false;
};
