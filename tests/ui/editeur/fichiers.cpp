// CTest label: editeur_modele
// Images stored with the template and files taken over or written: the image of a template never
// saved, the 2 MiB limit to the byte, an image the service does not store, a template of another
// document, a text block placed by the page, a page background from a PDF (its rendered size, a
// page too tall refused), and the export (the proposed name, the file replaced in one step, a
// write failure said and not taken for a success).
#include "editeur.h"

#include "soutien/acces/editeur.h"
#include "soutien/soutien.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <unistd.h>

using namespace essai_editeur;

namespace {

// The editor on a template row, with an image service that stores under "img-N" unless told not to.
struct Atelier {
    explicit Atelier(Json ligne) {
        e = std::make_unique<EditeurModele>(
            ligne, Paires{}, QString(), QMap<QString, QPixmap>{}, Paires{},
            [this](const QString& modele, const QString& chemin) -> std::optional<QString> {
                appels.push_back({modele, chemin});
                tailles.push_back(QImageReader(chemin).size());
                if (!accepter) return std::nullopt;
                return QStringLiteral("img-") + QString::number(appels.size());
            });
        e->resize(1280, 860);
        e->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.get()));
    }
    QString message() const { return e->bandeau->texte(); }
    // A button of the page by its text, once shown (the pane's rows show on the next turn).
    void cliquer(const QString& texte) const {
        QPushButton* trouve = nullptr;
        soutien::attendre(
            [&] {
                for (QPushButton* b : e->findChildren<QPushButton*>())
                    if (b->text() == texte && b->isVisible()) trouve = b;
                return trouve != nullptr;
            },
            5000);
        if (!trouve) {
            ADD_FAILURE() << "pas de bouton " << texte.toStdString();
            return;
        }
        QTest::mouseClick(trouve, Qt::LeftButton);
    }
    const Json& bloc(int r) const { return e->modele["blocs"][static_cast<size_t>(r)]; }
    void choisir_le_bloc(int r) const {
        QTest::mouseClick(e->liste->viewport(), Qt::LeftButton, {},
                          e->liste->visualItemRect(e->liste->item(r)).center());
    }

    std::unique_ptr<EditeurModele> e;
    std::vector<std::pair<QString, QString>> appels;
    std::vector<QSize> tailles;
    bool accepter = true;
};

Json image_fichier() {
    return mise_en_page::nouveau_bloc(QStringLiteral("image"), 10, 10, 30, 30, {{"source", "fichier"}});
}

Json ligne(const char* id, const char* type, Json blocs, const char* format = "a4_portrait") {
    Json l{{"nom", "Essai"}, {"type_document", type}, {"mise_en_page", gabarit(format, std::move(blocs))}};
    if (id) l["id"] = id;
    return l;
}

// A PNG file padded after its end to exactly `taille` bytes.
QString png(const QString& dossier, const QString& nom, qint64 taille) {
    QImage i(16, 16, QImage::Format_RGB32);
    i.fill(Qt::darkCyan);
    const QString chemin = QDir(dossier).filePath(nom);
    EXPECT_TRUE(i.save(chemin, "PNG"));
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(static_cast<int>(taille - f.size()), '\0'));
    return chemin;
}

QString pdf(const QString& dossier, const QString& nom, const QPageSize& page) {
    const QString chemin = QDir(dossier).filePath(nom);
    QPdfWriter w(chemin);
    w.setPageSize(page);
    w.setPageMargins(QMarginsF());
    QPainter p(&w);
    p.fillRect(QRect(0, 0, 100, 100), Qt::blue);
    p.end();
    return chemin;
}

}  // namespace

TEST(Images, avant_l_enregistrement_puis_limite_a_l_octet) {
    soutien::DossierTemporaire dossier;
    int dialogues = 0;
    QString choisi;
    modale::GuichetTemporaire guichet(
        modale::Guichet{.fichier_a_ouvrir = [&](QWidget*, const QString&, const QString&, const QString&) {
            ++dialogues;
            return choisi;
        }});
    // Never saved: the sentence before any dialog.
    Atelier neuf(ligne(nullptr, "certificat_scolarite", Json::array({image_fichier()})));
    neuf.choisir_le_bloc(0);
    neuf.cliquer(QStringLiteral("Ajouter une image (PNG, JPEG)…"));
    EXPECT_EQ(neuf.message(),
              QStringLiteral("Enregistrez d'abord le modèle : une image se range dans un modèle qui existe."));
    EXPECT_EQ(neuf.e->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_EQ(dialogues, 0);

    Atelier a(ligne("m-1", "certificat_scolarite", Json::array({image_fichier()})));
    a.choisir_le_bloc(0);
    // One byte over the limit: refused before the service.
    choisi = png(dossier.chemin(), QStringLiteral("lourd.png"), 2097153);
    a.cliquer(QStringLiteral("Ajouter une image (PNG, JPEG)…"));
    EXPECT_EQ(a.message(), QStringLiteral("Image trop lourde (2 Mo au plus)."));
    EXPECT_TRUE(a.appels.empty());
    // Text named .png: not an image.
    choisi = QDir(dossier.chemin()).filePath(QStringLiteral("faux.png"));
    {
        QFile f(choisi);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pas une image");
    }
    a.cliquer(QStringLiteral("Ajouter une image (PNG, JPEG)…"));
    EXPECT_EQ(a.message(), QStringLiteral("Ce fichier n'est pas une image lisible."));
    EXPECT_TRUE(a.appels.empty());
    // The service stores nothing: nothing changes.
    choisi = png(dossier.chemin(), QStringLiteral("cachet.v2.png"), 2097152);
    a.accepter = false;
    a.cliquer(QStringLiteral("Ajouter une image (PNG, JPEG)…"));
    ASSERT_EQ(a.appels.size(), 1u);
    EXPECT_TRUE(a.e->images_du_modele.empty());
    EXPECT_TRUE(a.e->images.isEmpty());
    EXPECT_EQ(valeurs::champ(a.bloc(0), "fichier"), Json(""));
    // Exactly 2 MiB passes: stored, drawn at once, listed and chosen.
    a.accepter = true;
    a.cliquer(QStringLiteral("Ajouter une image (PNG, JPEG)…"));
    ASSERT_EQ(a.appels.size(), 2u);
    EXPECT_EQ(a.appels[1], (std::pair{QStringLiteral("m-1"), choisi}));
    EXPECT_EQ(valeurs::champ(a.bloc(0), "fichier"), Json("img-2"));
    EXPECT_TRUE(a.e->images.contains(QStringLiteral("fichier:img-2")));
    EXPECT_EQ(a.e->images_du_modele, (Paires{{QStringLiteral("img-2"), QStringLiteral("cachet.v2")}}));
    auto* liste = a.e->reglages->findChild<QComboBox*>(QStringLiteral("reglage_fichier"));
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->currentText(), QStringLiteral("cachet.v2"));
    EXPECT_TRUE(a.e->bouton_enregistrer->isEnabled());
}

TEST(Fichiers, modele_d_un_autre_document_et_texte) {
    soutien::DossierTemporaire dossier;
    const QString bulletin = QDir(dossier.chemin()).filePath(QStringLiteral("bulletin.JSON"));
    {
        QFile f(bulletin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(
            mise_en_page::exporter(QStringLiteral("bulletin"), mise_en_page::defaut(QStringLiteral("bulletin")))));
    }
    const QString texte = QDir(dossier.chemin()).filePath(QStringLiteral("lettre.txt"));
    {
        QFile f(texte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Je soussigné, {ecole.directeur}.");
    }
    QString choisi;
    QString filtre;
    modale::GuichetTemporaire guichet(
        modale::Guichet{.fichier_a_ouvrir = [&](QWidget*, const QString&, const QString&, const QString& f) {
            filtre = f;
            return choisi;
        }});
    // Into a saved certificate: refused, nothing changes.
    Atelier a(ligne("m-1", "certificat_scolarite", Json::array({cadre(10, 10, 20, 20)})));
    const Json avant = a.e->modele;
    choisi = bulletin;
    a.cliquer(QStringLiteral("Importer…"));
    EXPECT_TRUE(filtre.startsWith(QStringLiteral("Modèles, images et documents (*.json ")));
    EXPECT_EQ(a.message(), QStringLiteral("Ce modèle est celui d'un autre document (Bulletin de notes)."));
    EXPECT_EQ(a.e->modele, avant);
    EXPECT_EQ(a.e->type_document, QStringLiteral("certificat_scolarite"));
    // Into one never saved: the type follows, the name stays, no block chosen.
    Atelier n(ligne(nullptr, "certificat_scolarite", Json::array()));
    n.cliquer(QStringLiteral("Importer…"));
    EXPECT_EQ(n.e->type_document, QStringLiteral("bulletin"));
    EXPECT_EQ(n.e->choix_type->currentData().toString(), QStringLiteral("bulletin"));
    EXPECT_EQ(n.e->nom->text(), QStringLiteral("Essai"));
    EXPECT_EQ(essai::acces(n.e.get())._choisi(), std::nullopt);
    EXPECT_EQ(n.e->modele["blocs"].size(), mise_en_page::defaut(QStringLiteral("bulletin"))["blocs"].size());
    EXPECT_EQ(n.message(), QStringLiteral("Modèle repris. Ses images, propres à l'école d'origine, ne suivent pas."));
    // A text: a block placed by the page, chosen; on a card at 2, 2 of 81.6 × 50.
    Atelier c(ligne(nullptr, "carte", Json::array(), "carte"));
    choisi = texte;
    c.cliquer(QStringLiteral("Importer…"));
    ASSERT_EQ(c.e->modele["blocs"].size(), 1u);
    EXPECT_EQ(essai::acces(c.e.get())._choisi(), std::optional<int>(0));
    const Json& t = c.bloc(0);
    EXPECT_EQ(valeurs::champ(t, "contenu"), Json("Je soussigné, {ecole.directeur}."));
    EXPECT_EQ(valeurs::champ(t, "align"), Json("justifie"));
    EXPECT_EQ(
        std::vector<double>({t["x"].get<double>(), t["y"].get<double>(), t["l"].get<double>(), t["h"].get<double>()}),
        (std::vector<double>{2, 2, 81.6, 50}));
    // An extension it does not take.
    choisi = QDir(dossier.chemin()).filePath(QStringLiteral("archive.tar.gz"));
    c.cliquer(QStringLiteral("Importer…"));
    EXPECT_EQ(c.message(), QStringLiteral("« .gz » ne se reprend pas : modèle Mirevo (.json), image, PDF, Word, "
                                          "LibreOffice, page web ou texte."));
}

TEST(Fichiers, fond_pdf_a4_et_page_trop_haute) {
    soutien::DossierTemporaire dossier;
    QString choisi;
    modale::GuichetTemporaire guichet(modale::Guichet{
        .fichier_a_ouvrir = [&](QWidget*, const QString&, const QString&, const QString&) { return choisi; }});
    Atelier a(ligne("m-1", "certificat_scolarite", Json::array({cadre(10, 10, 20, 20)})));
    // A page more than eight times taller than wide is refused before it is rendered.
    choisi = pdf(dossier.chemin(), QStringLiteral("ruban.pdf"), QPageSize(QSizeF(100, 900), QPageSize::Point));
    a.cliquer(QStringLiteral("Importer…"));
    EXPECT_EQ(a.message(), QStringLiteral("Ce PDF ne s'ouvre pas."));
    EXPECT_TRUE(a.appels.empty());
    EXPECT_EQ(a.e->modele["blocs"].size(), 1u);
    // An A4 letterhead: 1240 × 1753, stretched under every block, chosen.
    choisi = pdf(dossier.chemin(), QStringLiteral("en-tete.pdf"), QPageSize(QPageSize::A4));
    a.cliquer(QStringLiteral("Importer…"));
    ASSERT_EQ(a.appels.size(), 1u);
    // 1240 wide, and 1240 × h ÷ w high for the page as written (whole points: 595 × 842).
    const QSize points = QPageSize(QPageSize::A4).sizePoints();
    EXPECT_EQ(a.tailles[0], QSize(1240, 1240 * points.height() / points.width()));
    EXPECT_TRUE(a.appels[0].second.endsWith(QStringLiteral("/en-tete.jpg")));
    EXPECT_TRUE(a.appels[0].second.contains(QStringLiteral("/mirevo-fond-")));
    ASSERT_EQ(a.e->modele["blocs"].size(), 2u);
    EXPECT_EQ(valeurs::champ(a.bloc(0), "fichier"), Json("img-1"));
    EXPECT_EQ(valeurs::champ(a.bloc(0), "ajuster"), Json(false));
    EXPECT_EQ(a.bloc(0)["l"], Json(210));
    EXPECT_EQ(essai::acces(a.e.get())._choisi(), std::optional<int>(0));
    EXPECT_EQ(a.message(), QStringLiteral("Fond de page posé sous les blocs."));
    // Refused by the service: the background block goes again.
    a.accepter = false;
    a.cliquer(QStringLiteral("Importer…"));
    EXPECT_EQ(a.e->modele["blocs"].size(), 2u);
}

TEST(Fichiers, export_remplace_d_un_coup_et_dit_l_echec) {
    soutien::DossierTemporaire dossier;
    QString propose;
    QString cible;
    modale::GuichetTemporaire guichet(
        modale::Guichet{.fichier_a_enregistrer = [&](QWidget*, const QString&, const QString& chemin, const QString&) {
            propose = chemin;
            return cible;
        }});
    Atelier a(ligne(nullptr, "carte", Json::array({cadre(1, 1, 20, 20)}), "carte"));
    QTest::mouseClick(a.e->nom, Qt::LeftButton);
    QTest::keyClick(a.e->nom, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(a.e->nom, QStringLiteral("  Carte 2026/2027 "));
    // A file already there is replaced in one step: another name of the old file keeps it whole.
    cible = QDir(dossier.chemin()).filePath(QStringLiteral("carte.json"));
    const QString autre = QDir(dossier.chemin()).filePath(QStringLiteral("lien.json"));
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    ASSERT_EQ(::link(QFile::encodeName(cible).constData(), QFile::encodeName(autre).constData()), 0);
    a.cliquer(QStringLiteral("Exporter…"));
    EXPECT_EQ(propose, QDir::homePath() + QStringLiteral("/Documents/Carte 2026-2027.json"));
    EXPECT_EQ(a.message(), QStringLiteral("Exporté : carte.json"));
    QFile lu(cible);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    const mise_en_page::ModeleImporte relu = mise_en_page::importer(lu.readAll().toStdString());
    EXPECT_EQ(relu.type_document, QStringLiteral("carte"));
    QFile ancien(autre);
    ASSERT_TRUE(ancien.open(QIODevice::ReadOnly));
    EXPECT_EQ(ancien.readAll(), QByteArray("ancien"));
    // A folder that cannot be: said as the table exports say it, never "Exporté".
    cible = autre + QStringLiteral("/carte.json");
    a.cliquer(QStringLiteral("Exporter…"));
    EXPECT_TRUE(a.message().startsWith(QStringLiteral("Impossible d'écrire ") + cible + QStringLiteral(" : ")))
        << a.message().toStdString();
    EXPECT_EQ(a.e->bandeau->ton, QStringLiteral("erreur"));
    // A blank name proposes "modele".
    QTest::mouseClick(a.e->nom, Qt::LeftButton);
    QTest::keyClick(a.e->nom, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(a.e->nom, Qt::Key_Delete);
    cible.clear();
    a.cliquer(QStringLiteral("Exporter…"));
    EXPECT_EQ(propose, QDir::homePath() + QStringLiteral("/Documents/modele.json"));
}
