// CTest label: imprimes_demo
// A certificate delivered from a demo pupil's record: the pupils screen of a shown workspace, a
// pupil opened by a double click, "Délivrer…" › "Certificat de scolarité", and the viewer opened
// on the served PDF: one page holding the register number the record announces.
#include "soutien/banc_des_parcours.h"

#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/soutien.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/document.h"
#include "ui/ressource/ressource.h"

#include <QAction>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

QAction* entree(const fiche::FicheEleve& f, const QString& libelle) {
    for (QAction* a : f.menu_documents->actions())
        if (a->text() == libelle) return a;
    return nullptr;
}

}  // namespace

TEST(ImprimesDemoFiche, LeCertificatDelivreDeLaFicheSOuvreDansLaVisionneuse) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    QApplication::processEvents();
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    auto* t = eleves->tableau;

    // The first pupil of the list whose record offers the certificate (an enrolment of an open year).
    fiche::FicheEleve* f = nullptr;
    QAction* certificat = nullptr;
    for (int r = 0; r < std::min(t->rowCount(), 12) && !certificat; ++r) {
        f = soutien::ouvrir_la_fiche_du_rang(e, t, r);
        ASSERT_NE(f, nullptr);
        certificat = entree(*f, QStringLiteral("Certificat de scolarité"));
        if (!certificat) {
            QTest::keyClick(f, Qt::Key_Escape);
            ASSERT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
        }
    }
    ASSERT_NE(certificat, nullptr) << "aucun des premiers élèves ne peut recevoir de certificat";
    EXPECT_FALSE(f->bouton_documents->isHidden());
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(f->bouton_documents, certificat));

    // The record says the number it was given; the viewer opens on the served document.
    const QRegularExpression numero(QStringLiteral("^Certificat de scolarité n° (\\S+) délivré\\.$"));
    QRegularExpressionMatch dit;
    ASSERT_TRUE(attendre([&] {
        dit = numero.match(f->bandeau->texte());
        return dit.hasMatch();
    })) << f->bandeau->texte().toStdString();
    const QString reference = dit.captured(1);
    document::ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(attendre([&] {
        const auto pages = e.findChildren<document::ApercuPdf*>();
        apercu = pages.isEmpty() ? nullptr : pages.front();
        return apercu != nullptr;
    }));
    ASSERT_EQ(apercu->pages(), 1);
    EXPECT_TRUE(apercu->pdf->getAllText(0).text().simplified().contains(reference)) << reference.toStdString();
    // The viewer, then the record, left by Escape.
    QTest::keyClick(apercu, Qt::Key_Escape);
    EXPECT_TRUE(apercu->est_finie());
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
}
