// CTest label: cadres
// The photo field: the size cap, what is taken, what is refused, a stored photo, the dialog.
#include "ui/kit/photo.h"
#include "socle/erreurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/impression.h"
#include "soutien/soutien.h"
#include "stockage/journal.h"
#include "ui/kit/modale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

using photo::ChampPhoto;

namespace {

const QByteArray PNG("\x89PNG\r\n\x1A\n", 8);
const QByteArray JPEG("\xFF\xD8\xFF\xE0", 4);

// An image file of `taille` bytes: a valid signature, then filler.
QByteArray image(qint64 taille, const QByteArray& signature = PNG) {
    QByteArray octets = signature;
    octets.append(QByteArray(taille - signature.size(), 'x'));
    return octets;
}

// The field shown, and the answer of the file chooser (the system's dialog, which the test stands
// in for): a file is taken by a click on "Choisir…".
struct Poste {
    QString reponse;
    modale::GuichetTemporaire guichet{
        {.fichier_a_ouvrir = [this](QWidget*, const QString&, const QString&, const QString&) { return reponse; }}};
    ChampPhoto champ;

    Poste() { soutien::montrer(champ); }
    void prendre_le_fichier(const QString& fichier) {
        reponse = fichier;
        soutien::cliquer(champ.bouton);
    }
};

}  // namespace

TEST(Photo, AuPlafondPriseUnOctetDePlusRefusee) {
    soutien::DossierTemporaire dossier;
    const QByteArray pile = image(ChampPhoto::TAILLE_MAX);
    dossier.ecrire("pile.png", pile);
    dossier.ecrire("lourde.png", image(ChampPhoto::TAILLE_MAX + 1));

    Poste poste;
    ChampPhoto& champ = poste.champ;
    EXPECT_EQ(champ.etiquette->text(), "aucune");
    EXPECT_EQ(champ.etiquette->property("role").toString(), "discret");
    EXPECT_EQ(champ.bouton->text(), "Choisir…");
    poste.prendre_le_fichier(dossier.fichier("pile.png"));
    EXPECT_EQ(champ.etiquette->text(), "pile.png");
    EXPECT_EQ(champ.base64.size(), 2796204);  // 4 x ceil(2097152 / 3)
    EXPECT_EQ(QByteArray::fromBase64(champ.base64.toLatin1()), pile);
    EXPECT_FALSE(champ.base64.contains(QLatin1Char('\n')));

    // One byte over the cap drops the file held before.
    poste.prendre_le_fichier(dossier.fichier("lourde.png"));
    EXPECT_EQ(champ.etiquette->text(), "trop lourd (2 Mo au plus)");
    EXPECT_TRUE(champ.base64.isEmpty());
}

TEST(Photo, UnFichierQuiNEstPasUneImageEstRefuseParUnePhrase) {
    soutien::DossierTemporaire dossier;
    dossier.ecrire("scan.jpg", image(1000, JPEG));
    dossier.ecrire("notes.pdf", QByteArray("%PDF-1.7\n") + QByteArray(500, 'x'));
    dossier.ecrire("deguise.png", QByteArray("MZ") + QByteArray(500, 'x'));
    dossier.ecrire("vide.png", QByteArray());
    dossier.ecrire("scan.dat", image(64));

    Poste poste;
    ChampPhoto& champ = poste.champ;
    poste.prendre_le_fichier(dossier.fichier("scan.jpg"));
    EXPECT_EQ(champ.etiquette->text(), "scan.jpg");
    const struct {
        const char* nom;
        const char* phrase;
    } refus[] = {
        {"notes.pdf", "« notes.pdf » n'est pas une image JPEG ou PNG."},
        // The name does not make an image.
        {"deguise.png", "« deguise.png » n'est pas une image JPEG ou PNG."},
        // Nothing would leave with the write: no name is shown as if it would.
        {"vide.png", "« vide.png » n'est pas une image JPEG ou PNG."},
    };
    for (const auto& r : refus) {
        poste.prendre_le_fichier(dossier.fichier("scan.jpg"));
        ASSERT_FALSE(champ.base64.isEmpty());
        poste.prendre_le_fichier(dossier.fichier(r.nom));
        EXPECT_EQ(champ.etiquette->text(), r.phrase);
        EXPECT_TRUE(champ.base64.isEmpty()) << r.nom;
    }
    // An image under a name the dialog's filter would not list is taken.
    poste.prendre_le_fichier(dossier.fichier("scan.dat"));
    EXPECT_EQ(champ.etiquette->text(), "scan.dat");
    EXPECT_EQ(QByteArray::fromBase64(champ.base64.toLatin1()), image(64));
}

TEST(Photo, PhotoEnregistree) {
    struct Cas {
        QString url;
        QString etiquette;
    };
    const Cas cas[] = {
        {"", "aucune"},
        {"https://ecole.example/media/eleves/awa.jpg", "awa.jpg"},
        {"https://ecole.example/media/eleves/", ""},
        {"awa.jpg", "awa.jpg"},
        {"/media/awa.jpg?v=3", "awa.jpg?v=3"},
    };
    soutien::DossierTemporaire dossier;
    dossier.ecrire("awa.png", image(100));
    for (const Cas& c : cas) {
        Poste poste;
        ChampPhoto& champ = poste.champ;
        poste.prendre_le_fichier(dossier.fichier("awa.png"));
        champ.poser_existante(c.url);
        EXPECT_EQ(champ.etiquette->text(), c.etiquette) << c.url.toStdString();
        EXPECT_TRUE(champ.base64.isEmpty());  // the chosen file is forgotten
    }
}

TEST(Photo, LeDialogueEtLesFichiersIllisibles) {
    soutien::DossierTemporaire dossier;
    dossier.ecrire("awa.png", image(100));
    QDir(dossier.chemin()).mkdir("dossier.png");
    QString reponse = dossier.fichier("awa.png");
    QStringList demandes;
    modale::GuichetTemporaire guichet(
        {.fichier_a_ouvrir = [&](QWidget* parent, const QString& titre, const QString& depart, const QString& filtre) {
            demandes << titre << depart << filtre << (parent ? parent->metaObject()->className() : "");
            return reponse;
        }});
    QStringList dits;
    journal::installer_les_crochets([&](const QString& texte) { dits << texte; });

    ChampPhoto champ;
    soutien::montrer(champ);
    soutien::cliquer(champ.bouton);
    EXPECT_EQ(demandes,
              QStringList({"Choisir une photo ou un scan", "", "Images (*.jpg *.jpeg *.png)", "photo::ChampPhoto"}));
    EXPECT_EQ(champ.etiquette->text(), "awa.png");
    const QString tenu = champ.base64;
    ASSERT_FALSE(tenu.isEmpty());

    // Cancelled: the file held stays.
    reponse.clear();
    soutien::cliquer(champ.bouton);
    EXPECT_EQ(champ.etiquette->text(), "awa.png");
    EXPECT_EQ(champ.base64, tenu);

    // Listed but not readable, or gone: the banner tells it, the field keeps what it held.
    for (const QString& nom : {QStringLiteral("dossier.png"), QStringLiteral("disparu.png")}) {
        reponse = dossier.fichier(nom);
        EXPECT_THROW(champ.charger(reponse), FichierIllisible);
        dits.clear();
        soutien::cliquer(champ.bouton);
        ASSERT_EQ(dits.size(), 1) << nom.toStdString();
        EXPECT_TRUE(dits[0].startsWith("Un défaut du poste est survenu (FichierIllisible : Le fichier « " + nom))
            << dits[0].toStdString();
        EXPECT_FALSE(dits[0].contains(dossier.chemin()));  // no path in the sentence
        EXPECT_EQ(champ.etiquette->text(), "awa.png");
        EXPECT_EQ(champ.base64, tenu);
    }
    journal::installer_les_crochets([](const QString&) {});

    // A disabled field opens no dialog.
    demandes.clear();
    champ.setEnabled(false);
    soutien::cliquer(champ.bouton);
    EXPECT_TRUE(demandes.isEmpty());
}
