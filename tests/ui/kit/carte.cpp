// CTest label: documents
// The pupil card drawn on the workstation: on the school's active card template when the mirror
// holds one, else on the shipped card, with the photo and the logo only when the thumbnails are
// already on disk; written whole in the account's folder.
#include "ui/stockage/pdf_lu.h"

#include "soutien/acces/kit.h"
#include "soutien/soutien.h"
#include "ui/kit/document.h"
#include "ui/kit/vignettes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace {

using essai_documents::lire_pdf;

// Draws the pupil card from a mirror filled with sample school data and reads the resulting PDF
// back: its name, permissions, page size, text and number of images. The first test moves from the
// shipped card to the school's template by replacing the template rows in the mirror. The second
// puts files into the thumbnail cache by hand and follows which of them reach the card. Both share
// a fixture that ties the folder, the account, the mirror and the cache together.
const QString PHOTO = QStringLiteral("http://127.0.0.1:9/media/awa.jpg");
const QString LOGO = QStringLiteral("http://127.0.0.1:9/media/logo.png");

// How many images a PDF file holds (its image objects).
int images_du_pdf(const QString& chemin) {
    QFile f(chemin);
    // A file that cannot be opened gives -1, so it cannot pass for a PDF without images.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image"));
    // Latin-1 maps each byte to one character, so the binary streams in the file cannot upset the
    // search.
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(image));
}

// Gives each test its own folder, mirror and cache under one account. The order of the members
// matters: the mirror and the cache are initialised from the folder and the account declared above
// them, and destruction runs the other way, so the folder outlives both.
class CarteLocale : public ::testing::Test {
protected:
    soutien::DossierTemporaire dossier;
    const QString compte = QStringLiteral("127.0.0.1|secretariat");
    miroir::Miroir miroir{dossier.chemin(), compte};
    vignettes::Vignettes cache{nullptr, dossier.chemin(), nullptr, compte};
    void SetUp() override { essai_documents::poser_l_ecole(miroir); }
    // Closes the mirror while its folder still exists, since the members are destroyed after this
    // call.
    void TearDown() override { miroir.fermer(); }
    // Dereferences the result unchecked, so it relies on the pupil E1 being in the mirror after
    // SetUp. It returns a copy, which lets a test erase or change fields without touching the
    // stored row.
    Json eleve() { return *miroir.lire(QStringLiteral("eleves"), QStringLiteral("E1")); }
    // Puts an image in the thumbnail cache as a download would have.
    void en_cache(const QString& adresse, const QByteArray& octets) {
        // The cache itself says where the address belongs, so the file lands where a later lookup
        // will search for it.
        const QString f = cache.chemin(adresse);
        QDir().mkpath(QFileInfo(f).path());
        QFile sortie(f);
        // A fatal assertion leaves this helper alone; the calling test records the failure but
        // goes on.
        ASSERT_TRUE(sortie.open(QIODevice::WriteOnly));
        sortie.write(octets);
    }
    // Encodes a small opaque picture in memory. Its 40 by 50 size is what the photo test
    // recognises later. Having no alpha channel matters too: in a PDF, transparency is stored as a
    // separate mask, itself an image object, which would disturb the count.
    static QByteArray png() {
        QImage i(40, 50, QImage::Format_RGB32);
        i.fill(QColor(200, 30, 30));
        QByteArray o;
        QBuffer b(&o);
        b.open(QIODevice::WriteOnly);
        i.save(&b, "PNG");
        return o;
    }
};

}  // namespace

TEST_F(CarteLocale, la_carte_livree_sans_modele_actif_au_format_carte) {
    const QString chemin = document::carte_locale(eleve(), miroir, dossier.chemin(), compte);
    EXPECT_EQ(QFileInfo(chemin).fileName(), QStringLiteral("Carte-E17-poste.pdf"));
    EXPECT_EQ(QFileInfo(chemin).absolutePath(),
              QDir(document::dossier_des_documents(dossier.chemin(), compte)).absolutePath());
    // The file can be read and written by its owner alone, and its folder is closed to everyone
    // else.
    EXPECT_EQ(soutien::mode(chemin), 0600);
    EXPECT_EQ(soutien::mode(QFileInfo(chemin).absolutePath()), 0700);
    const auto lu = lire_pdf(chemin);
    ASSERT_EQ(lu.pages, 1);
    // toSize() rounds to whole units, so the fractions of the real page size do not matter.
    EXPECT_EQ(lu.taille.toSize(), QSize(243, 153));
    for (const char* attendu :
         {"Collège Les Palmiers", "Carte scolaire · 2025-2026", "Classe : 6e A", "Matricule : E17"})
        EXPECT_TRUE(lu.tout().contains(QString::fromUtf8(attendu))) << attendu << "\n" << lu.tout().toStdString();
    // No images were passed to the call, so none may appear, not even a placeholder picture.
    EXPECT_EQ(images_du_pdf(chemin), 0);

    // An active row without a layout, an inactive one and another school's: still the shipped card.
    const Json modele_ecole{{"version", 1},
                            {"page", Json{{"format", "a5_paysage"}, {"marge", 0}}},
                            {"blocs", Json::array({Json{{"type", "texte"},
                                                        {"x", 10},
                                                        {"y", 10},
                                                        {"l", 150},
                                                        {"h", 10},
                                                        {"contenu", "Modèle de l'école · {eleve.matricule}"}}})}};
    // Each row misses a single condition: M0 has an empty layout, M1 is inactive, M2 belongs to
    // S9. If one of these checks were dropped, that row would be picked or the layout used, and
    // the wide page of modele_ecole would show in the size tested next.
    miroir.poser(QStringLiteral("modeles-documents"), std::vector<Json>{Json{{"id", "M0"},
                                                                             {"ecole", "S1"},
                                                                             {"type_document", "carte"},
                                                                             {"est_actif", true},
                                                                             {"mise_en_page", Json::object()}},
                                                                        Json{{"id", "M1"},
                                                                             {"ecole", "S1"},
                                                                             {"type_document", "carte"},
                                                                             {"est_actif", false},
                                                                             {"mise_en_page", modele_ecole}},
                                                                        Json{{"id", "M2"},
                                                                             {"ecole", "S9"},
                                                                             {"type_document", "carte"},
                                                                             {"est_actif", true},
                                                                             {"mise_en_page", modele_ecole}}});
    EXPECT_EQ(lire_pdf(document::carte_locale(eleve(), miroir, dossier.chemin(), compte)).taille.toSize(),
              QSize(243, 153));

    // The school's active template, once it is the one marked active: drawn on it, in place.
    miroir.poser(
        QStringLiteral("modeles-documents"),
        std::vector<Json>{Json{{"id", "M0"}, {"ecole", "S1"}, {"type_document", "carte"}, {"est_actif", false}},
                          Json{{"id", "M1"},
                               {"ecole", "S1"},
                               {"type_document", "carte"},
                               {"est_actif", true},
                               {"mise_en_page", modele_ecole}}});
    // The same call now finds M1 active with a layout, and {eleve.matricule} is filled in with
    // E17.
    const QString encore = document::carte_locale(eleve(), miroir, dossier.chemin(), compte);
    // The path depends on the pupil and not on the template, so the new card replaces the former
    // one.
    EXPECT_EQ(encore, chemin);
    const auto active = lire_pdf(encore);
    ASSERT_EQ(active.pages, 1);
    // A5 landscape is 210 mm wide: 210 / 25.4 × 72 gives 595.3 points.
    EXPECT_NEAR(active.taille.width(), 595.3, 1.0);
    EXPECT_TRUE(active.tout().contains(QStringLiteral("Modèle de l'école · E17"))) << active.tout().toStdString();
    // One file after three drawings: the card is overwritten, and no temporary file is left beside
    // it.
    EXPECT_EQ(QDir(QFileInfo(chemin).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("Carte-E17-poste.pdf")});

    // Without a matricule the identifier names it, with neither nothing does.
    Json sans = eleve();
    // Works on the copy, removing one field at a time: Carte-E17-poste, then Carte-E1-poste, then
    // Carte-poste without a doubled hyphen.
    sans.erase("matricule");
    EXPECT_EQ(QFileInfo(document::carte_locale(sans, miroir, dossier.chemin(), compte)).fileName(),
              QStringLiteral("Carte-E1-poste.pdf"));
    sans.erase("id");
    EXPECT_EQ(QFileInfo(document::carte_locale(sans, miroir, dossier.chemin(), compte)).fileName(),
              QStringLiteral("Carte-poste.pdf"));
}

TEST_F(CarteLocale, photo_et_logo_seulement_depuis_les_vignettes_deja_sur_le_poste) {
    // Nothing on disk: no image, and nothing is asked for.
    EXPECT_TRUE(document::_images_de_la_carte(&cache, &miroir, eleve()).isEmpty());
    // Looking for the images must not queue a download either; the card makes do with what is
    // there.
    EXPECT_TRUE(essai::acces(cache)._en_attente().isEmpty());
    // Either pointer may be null, and the answer is then an empty set rather than a failure.
    EXPECT_TRUE(document::_images_de_la_carte(nullptr, &miroir, eleve()).isEmpty());
    EXPECT_TRUE(document::_images_de_la_carte(&cache, nullptr, eleve()).isEmpty());

    en_cache(PHOTO, png());
    // The file exists but does not decode as an image, so the logo must be left out instead of
    // being handed over as a null picture.
    en_cache(LOGO, "ceci n'est pas une image");
    auto images = document::_images_de_la_carte(&cache, &miroir, eleve());
    EXPECT_EQ(images.keys(), QStringList{QStringLiteral("photo")});
    EXPECT_EQ(images.value(QStringLiteral("photo")).size(), QSize(40, 50));

    en_cache(LOGO, png());
    images = document::_images_de_la_carte(&cache, &miroir, eleve());
    // The expected keys are in alphabetical order, not in the order in which the files were
    // cached.
    EXPECT_EQ(images.keys(), (QStringList{QStringLiteral("logo"), QStringLiteral("photo")}));
    const QString chemin = document::carte_locale(eleve(), miroir, dossier.chemin(), compte, images);
    // One image object for the photo and one for the logo; fewer would mean that a picture was
    // handed over but not drawn.
    EXPECT_EQ(images_du_pdf(chemin), 2);

    // The logo follows the class's school only: a pupil without a class row has no logo.
    Json ailleurs = eleve();
    ailleurs["classe"] = "C-absente";
    // Naming the school on the pupil is not enough to bring the logo back, even though its file is
    // in the cache.
    ailleurs["ecole"] = "S1";
    EXPECT_EQ(document::_images_de_la_carte(&cache, &miroir, ailleurs).keys(), QStringList{QStringLiteral("photo")});
    // An empty address counts as no photo, and with the logo already out nothing remains.
    ailleurs["photo"] = "";
    EXPECT_TRUE(document::_images_de_la_carte(&cache, &miroir, ailleurs).isEmpty());
}
