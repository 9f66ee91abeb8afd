// CTest label: enseignant_usage
// The PDF of a class's week printed by the demo teacher: the class chosen in the timetable's
// class chooser, "PDF" pressed, the viewer's file read back with QtPdf: it lists the lessons the
// agenda shows for that class (his colleagues' too, which he may read), not his own only; the
// head's PDF of the same view lists the same lessons.
#include "emploi_poste.h"

#include "regles/emploi/occurrences.h"
#include "soutien/acces/enseignant.h"
#include "ui/kit/document.h"

#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using essai_emploi_usage::Poste;

// "dd/mm HH:MM-HH:MM" of each lesson line of a PDF's text, sorted.
QStringList lecons_du_pdf(const QString& fichier) {
    QPdfDocument document;
    if (document.load(fichier) != QPdfDocument::Error::None) return {QStringLiteral("<illisible>")};
    QString texte;
    for (int i = 0; i < document.pageCount(); ++i) texte += document.getAllText(i).text() + QLatin1Char('\n');
    static const QRegularExpression ligne(QStringLiteral("(\\d\\d)/(\\d\\d)\\s+(\\d\\d:\\d\\d)-(\\d\\d:\\d\\d)"));
    QStringList r;
    for (auto m = ligne.globalMatch(texte); m.hasNext();) {
        const auto trouve = m.next();
        r << trouve.captured(1) + QLatin1Char('/') + trouve.captured(2) + QLatin1Char(' ') + trouve.captured(3) +
                 QLatin1Char('-') + trouve.captured(4);
    }
    r.sort();
    return r;
}

// The same of the lessons the agenda holds, cancelled ones aside.
QStringList lecons_de_l_agenda(const calendrier::Agenda& agenda) {
    QStringList r;
    for (const Json& c : agenda.creneaux) {
        if (valeurs::texte_ou_vide(c, "statut") == occurrences::ANNULE) continue;
        const QDate jour = QDate::fromString(valeurs::texte_ou_vide(c, "date").left(10), Qt::ISODate);
        r << jour.toString(QStringLiteral("dd/MM")) + QLatin1Char(' ') +
                 valeurs::texte_ou_vide(c, "heure_debut").left(5) + QLatin1Char('-') +
                 valeurs::texte_ou_vide(c, "heure_fin").left(5);
    }
    r.sort();
    return r;
}

// Chooses the class in the class chooser as a person does, presses "PDF" and returns the lessons
// of the file the viewer shows (the viewer closed again); empty when no viewer opened.
QStringList pdf_de_la_classe(Poste& p, emploi::EcranEmploiDuTemps* e, const QString& classe, QStringList* agenda) {
    const int rang = essai::acces(e)._choix_classe()->findData(classe);
    if (rang <= 0 || !parcours::choisir(essai::acces(e)._choix_classe(), rang)) return {};
    QApplication::processEvents();
    if (agenda) *agenda = lecons_de_l_agenda(*e->agenda);
    parcours::cliquer(e->bouton_pdf_agenda);
    document::ApercuPdf* apercu = nullptr;
    parcours::attendre([&] {
        for (auto* a : p.espace->findChildren<document::ApercuPdf*>(QStringLiteral("ApercuPdf")))
            if (a->isVisible()) apercu = a;
        return apercu != nullptr;
    });
    if (!apercu) return {};
    const QStringList lues = lecons_du_pdf(apercu->fichier);
    parcours::cliquer(apercu->bouton_fermer);
    QApplication::processEvents();
    return lues;
}

}  // namespace

TEST(EmploiPdf, LaClasseImprimeeParLEnseignantListeSesCoursEtCeuxDeSesCollegues) {
    QString classe;
    QStringList agenda_enseignant, pdf_enseignant;
    {
        Poste p = essai_emploi_usage::enseignant({1280, 800});
        emploi::EcranEmploiDuTemps* e = p.emploi_du_temps();
        ASSERT_NE(e, nullptr);
        // A class of his own week that other teachers teach too: the class of his first lesson.
        for (const Json& c : e->agenda->creneaux) {
            if (classe.isEmpty()) classe = valeurs::texte_ou_vide(c, "classe");
        }
        ASSERT_FALSE(classe.isEmpty());
        pdf_enseignant = pdf_de_la_classe(p, e, classe, &agenda_enseignant);
        ASSERT_EQ(essai::acces(e)._filtre(), (std::map<QString, QString>{{"classe", classe}}));
        EXPECT_TRUE(e->bandeau->texte().isEmpty()) << e->bandeau->texte().toStdString();
        // The agenda shows the class's whole week, more than his own lessons in it.
        const auto a_lui = static_cast<qsizetype>(
            std::count_if(e->agenda->creneaux.begin(), e->agenda->creneaux.end(),
                          [&](const Json& c) { return valeurs::texte_ou_vide(c, "enseignant") == p.enseignant_id(); }));
        EXPECT_GT(agenda_enseignant.size(), a_lui);
    }
    ASSERT_FALSE(agenda_enseignant.isEmpty());
    EXPECT_EQ(pdf_enseignant, agenda_enseignant);

    // The head's PDF of the same class and week lists the same lessons.
    Poste direction(essai_emploi_usage::instance().identifiant(), essai_emploi_usage::instance().mot_de_passe(),
                    {1280, 800});
    emploi::EcranEmploiDuTemps* e = direction.emploi_du_temps();
    ASSERT_NE(e, nullptr);
    QStringList agenda_direction;
    const QStringList pdf_direction = pdf_de_la_classe(direction, e, classe, &agenda_direction);
    EXPECT_EQ(pdf_direction, agenda_direction);
    EXPECT_EQ(pdf_direction, pdf_enseignant);
}
