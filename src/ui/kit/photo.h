// The photo field of the forms: the person picks an image file; the field holds its bytes as
// base64 text, which travels inside the body of the write (a queued write carries its photo).
// No preview: the file's name says which photo leaves.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace photo {

class ChampPhoto : public QWidget {
    Q_OBJECT
public:
    // The largest file taken, in bytes.
    static constexpr qint64 TAILLE_MAX = 2097152;

    explicit ChampPhoto(QWidget* parent = nullptr);

    // Shows the photo a stored row has (the text after the last "/" of its address, "aucune"
    // for none) and forgets a file chosen before.
    void poser_existante(const QString& url);
    // The button's slot: asks for a file, then takes it. A file that cannot be read is told in
    // the window's banner, and the field keeps what it held.
    void choisir();
    // Takes the file at `chemin`: over TAILLE_MAX, or not a JPEG or PNG image, the field says
    // so and holds nothing. Throws FichierIllisible, the field unchanged, when the file cannot be
    // read.
    void charger(const QString& chemin);

    // The value: standard base64 of the file held; empty when no new file is held.
    QString base64;
    QPushButton* bouton;
    QLabel* etiquette;
};

}  // namespace photo
