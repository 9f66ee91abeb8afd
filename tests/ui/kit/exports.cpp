// CTest label: documents_suite
// What a table's export writes, for a colleague or a USB key: under the common umask 022 the file
// is 0644 while the workstation's own mirror stays 0600; a 12,000-row PDF of a list the screen
// cuts at 5,000 says on its count line what it holds; in xlsx and ods a birth date is a date cell
// and no empty "Photo" column is written. And a bar chart's value labels in French notation.
#include "soutien/ressource_sur_miroir.h"

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "socle/litteral.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/export.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/modale.h"

#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using essai_ressource::Banc;
using litteral::u;

namespace {

int mode_de(const QString& chemin) {
    struct stat s {};
    if (::stat(QFile::encodeName(chemin).constData(), &s) != 0) return -1;
    return static_cast<int>(s.st_mode & 0777);
}

// The process's mask restored when the test ends, whatever it checked.
struct MasqueGarde {
    mode_t avant = ::umask(022);
    ~MasqueGarde() { ::umask(avant); }
};

}  // namespace

TEST(DocumentsExports, un_fichier_exporte_se_partage_le_miroir_reste_prive_et_le_pdf_dit_ce_qu_il_tient) {
    MasqueGarde garde;
    // The user's session runs under 022; the workstation starts as its entry does: private from
    // here on, the user's mask kept for what is saved for others.
    config::masquer_le_processus();
    Banc banc;
    banc.eleves(12000, 4500);
    // The pupils' list opened from the menu of a workspace over that mirror, with no server.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), nullptr,
                                        nullptr, {u("eleves"), u("classes")});
    auto* e = soutien::ouvrir_liste_au_menu(*poste.espace, u("r:eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->tableau->rowCount(), miroir::MAX_LIGNES);

    // The file dialog is the system's: the answer is given through the modal seam.
    QString reponse;
    QString filtre;
    modale::Guichet guichet;
    guichet.fichier_et_filtre_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) {
        return std::pair{reponse, filtre};
    };
    modale::GuichetTemporaire g(guichet);

    reponse = banc.dossier.fichier(u("partage/eleves.pdf"));
    QDir().mkpath(QFileInfo(reponse).absolutePath());
    filtre = export_::FILTRE_PDF;
    QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
    ASSERT_TRUE(e->bandeau->texte().startsWith(u("Exporté : ") + reponse)) << e->bandeau->texte().toStdString();
    EXPECT_EQ(mode_de(reponse), 0644);
    EXPECT_EQ(mode_de(banc.dossier.fichier(u("base-locale.sqlite3"))), 0600);
    // A mirror made after the start is private too.
    {
        miroir::Miroir autre(banc.dossier.fichier(u("autre")), essai_ressource::COMPTE);
        EXPECT_EQ(mode_de(banc.dossier.fichier(u("autre/base-locale.sqlite3"))), 0600);
        autre.fermer();
    }
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(reponse), QPdfDocument::Error::None);
    const QString premiere = pdf.getAllText(0).text().simplified();
    EXPECT_TRUE(premiere.contains(u("12000 lignes"))) << premiere.left(400).toStdString();
    EXPECT_FALSE(premiere.contains(u("cherchez pour voir"))) << premiere.left(400).toStdString();
    EXPECT_FALSE(premiere.contains(u("5000 lignes"))) << premiere.left(400).toStdString();
    pdf.close();

    // Workbooks: a day is a date cell, no column of pictures; a file replaced keeps its mode.
    const int colonne = [&] {
        int n = 0;
        for (const auto& [cle, titre] : e->colonnes()) {
            if (cle == u"date_naissance") return n;
            if (cle != u"photo") ++n;
        }
        return -1;
    }();
    ASSERT_GE(colonne, 0);
    for (const auto& [format_, libelle] :
         {std::pair{u("xlsx"), u("Excel (.xlsx) (*.xlsx)")}, std::pair{u("ods"), u("LibreOffice (.ods) (*.ods)")}}) {
        SCOPED_TRACE(format_.toStdString());
        reponse = banc.dossier.fichier(u("partage/eleves.") + format_);
        filtre = libelle;
        QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
        ASSERT_TRUE(e->bandeau->texte().startsWith(u("Exporté : ") + reponse)) << e->bandeau->texte().toStdString();
        EXPECT_EQ(mode_de(reponse), 0644);
        QFile f(reponse);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const tableur::Tableau lu = tableur::lire(QFileInfo(reponse).fileName(), f.readAll());
        EXPECT_FALSE(lu.entetes.contains(u("Photo"))) << lu.entetes.join(u("|")).toStdString();
        ASSERT_EQ(lu.lignes.size(), 12000);
        // Pupil 3 was born on 4 April 2013.
        const tableur::Valeur& v = lu.lignes[3].second.value(colonne);
        QDate jour;
        if (const auto* d = std::get_if<QDate>(&v)) jour = *d;
        if (const auto* dt = std::get_if<QDateTime>(&v)) jour = dt->date();
        EXPECT_EQ(jour, QDate(2013, 4, 4)) << tableur::texte(v).toStdString();
    }
    ::chmod(QFile::encodeName(reponse).constData(), 0640);
    QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
    EXPECT_EQ(mode_de(reponse), 0640);
}

TEST(DocumentsExports, les_etiquettes_d_un_graphique_en_notation_francaise) {
    struct Cas {
        double valeur;
        const char* attendu;
    };
    // Beyond 10,000 the chart counts in thousands ("en milliers"): 45,000 is drawn as 45.
    for (const Cas& c : {Cas{1840, "1 840"}, Cas{9999, "9 999"}, Cas{12, "12"}, Cas{7.25, "7,25"}, Cas{45000, "45"}}) {
        SCOPED_TRACE(c.attendu);
        std::unique_ptr<graphiques::Toile> toile(
            graphiques::dessiner(u("repartition"), {u("6e A"), u("5e B")},
                                 {series::Serie{u("Élèves"), {c.valeur, 3}, QString()}}, {}, u("Par classe")));
        ASSERT_TRUE(toile);
        QAbstractBarSeries* serie = nullptr;
        for (QAbstractSeries* s : toile->chart()->series())
            if (auto* b = qobject_cast<QAbstractBarSeries*>(s)) serie = b;
        ASSERT_TRUE(serie);
        ASSERT_TRUE(serie->isLabelsVisible());
        ASSERT_EQ(serie->labelsFormat(), u("@value"));
        // The label as the chart writes it: its locale, "g" at the series' precision.
        const QLocale locale = toile->chart()->locale();
        ASSERT_TRUE(toile->chart()->localizeNumbers());
        ASSERT_FALSE(serie->barSets().isEmpty());
        double valeur = 0;
        for (int i = 0; i < serie->barSets().front()->count(); ++i)
            valeur = std::max(valeur, serie->barSets().front()->at(i));
        QString texte = locale.toString(valeur, 'g', serie->labelsPrecision());
        texte.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
        EXPECT_EQ(texte, QString::fromUtf8(c.attendu));
    }
}
