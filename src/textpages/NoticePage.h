#pragma once

#include <QDialog>

// The notice shown before using the makers' addons.
class NoticePage : public QDialog
{
    Q_OBJECT
public:
    explicit NoticePage(QWidget *parent = nullptr);
};
