#pragma once

#include <QLabel>
#include <QPixmap>

// A picture that behaves as a button: it shows its pressed picture while a
// mouse button is held on it and its released picture otherwise; a click is
// a press and a release over the picture.
class ImageButton : public QLabel
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    void setPictures(const QPixmap& up, const QPixmap& down);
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
    bool mShowsDown = false;
};
