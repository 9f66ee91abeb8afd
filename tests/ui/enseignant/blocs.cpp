// CTest label: agenda
// One lesson block: side-by-side tracks, the three layouts by height, the detail lines that fit,
// the status inks and the title by class or by subject.
// The agenda's paints into a recorder and its geometry (_y, _police…) are read through the test's
// accessor: reads of what it draws, no gesture.
#include "outils.h"
#include "soutien/acces/enseignant.h"

#include <gtest/gtest.h>

using calendrier::Agenda;
using calendrier::Piste;
using essai_agenda::lecon;
using kit_tests::Enregistreur;
using kit_tests::Trace;

namespace {

// The texts one block paints in `cadre`.
QStringList peindre_bloc(Agenda& agenda, const Json& c, const QRectF& cadre, bool compact,
                         std::vector<Trace>* traces = nullptr) {
    Enregistreur e(400, 400);
    {
        QPainter p(&e);
        essai::acces(agenda)._peindre_bloc(p, theme::Theme::actuel(), c, cadre, compact);
    }
    if (traces) *traces = e.traces();
    return essai_agenda::textes(e);
}

}  // namespace

TEST(Blocs, Pistes) {
    using P = std::vector<Piste>;
    struct Cas {
        const char* nom;
        std::vector<std::pair<const char*, const char*>> heures;
        P attendu;
    };
    const std::vector<Cas> cas = {
        {"jour vide", {}, {}},
        {"bord à bord", {{"08:00", "10:00"}, {"10:00", "11:00"}}, P{{0, 1}, {0, 1}}},
        {"piste libérée", {{"08:00", "10:00"}, {"08:30", "09:30"}, {"09:30", "11:00"}}, P{{0, 2}, {1, 2}, {1, 2}}},
        {"chaîne", {{"08:00", "09:00"}, {"08:30", "10:00"}, {"09:30", "11:00"}}, P{{0, 2}, {1, 2}, {0, 2}}},
        {"long et trois courts",
         {{"08:00", "12:00"}, {"08:00", "09:00"}, {"09:00", "10:00"}, {"10:00", "11:00"}},
         P{{0, 2}, {1, 2}, {1, 2}, {1, 2}}},
        {"quatre ensemble",
         {{"08:00", "09:00"}, {"08:00", "09:00"}, {"08:00", "09:00"}, {"08:00", "09:00"}},
         P{{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
        {"deux groupes", {{"08:00", "09:00"}, {"08:30", "09:00"}, {"10:00", "11:00"}}, P{{0, 2}, {1, 2}, {0, 1}}},
    };
    for (const Cas& c : cas) {
        std::vector<Json> lecons;
        for (const auto& [debut, fin] : c.heures) lecons.push_back(lecon("x", debut, fin));
        EXPECT_EQ(calendrier::_repartir(lecons), c.attendu) << c.nom;
    }
}

TEST(Blocs, DispositionSelonLaHauteur) {
    Agenda agenda;
    Json c = lecon("a", "08:00:00", "09:00:00", "2026-12-15");
    const QFontMetrics titre(essai::acces(agenda)._police(8.5, true));

    // 29 px: the title alone, centred; 30 px: the full layout, title at the top.
    std::vector<Trace> court, plein;
    EXPECT_EQ(peindre_bloc(agenda, c, QRectF(10, 10, 150, 29), false, &court), QStringList{"Matière a"});
    EXPECT_EQ(peindre_bloc(agenda, c, QRectF(10, 10, 150, 30), false, &plein), QStringList{"Matière a"});
    auto origine = [](const std::vector<Trace>& t) {
        for (const Trace& x : t)
            if (x.genre == Trace::Texte) return x.origine.y();
        return -1.0;
    };
    EXPECT_NEAR(origine(plein), 10 + 3 + titre.ascent(), 1.0);
    EXPECT_GT(origine(court), origine(plein));
    // A one-hour block (54 px): title, hours and teacher; the room does not fit.
    EXPECT_EQ(peindre_bloc(agenda, c, QRectF(10, 10, 150, 54), false),
              (QStringList{"Matière a", "08:00–09:00 · 6e a", "M. Traoré"}));
    // Narrow layout: the title in 7.5 pt and the class under it, no hours, teacher or room.
    std::vector<Trace> etroit;
    const QStringList t = peindre_bloc(agenda, c, QRectF(10, 10, 90, 54), true, &etroit);
    EXPECT_FALSE(t.join(' ').contains("08:00"));
    EXPECT_FALSE(t.contains("M. Traoré"));
    EXPECT_TRUE(t.contains("6e a")) << t.join('|').toStdString();
    for (const Trace& x : etroit)
        if (x.genre == Trace::Texte && x.texte.startsWith("Mati")) {
            EXPECT_DOUBLE_EQ(x.police.pointSizeF(), 7.5);
        }

    // A block of the narrowest width (8 px, many tracks) has no room for text: none spills out.
    EXPECT_TRUE(peindre_bloc(agenda, c, QRectF(10, 10, 8, 54), true).isEmpty());
    EXPECT_TRUE(peindre_bloc(agenda, c, QRectF(10, 10, 8, 20), false).isEmpty());

    // A lesson still waiting to be sent: "à envoyer" first when nothing changed, bold, in `alerte`.
    c["_local"] = true;
    std::vector<Trace> local;
    EXPECT_EQ(peindre_bloc(agenda, c, QRectF(10, 10, 150, 70), false, &local),
              (QStringList{"Matière a", "à envoyer", "08:00–09:00 · 6e a", "M. Traoré"}));
    for (const Trace& x : local) {
        if (x.genre != Trace::Texte || x.texte != "à envoyer") continue;
        EXPECT_EQ(x.police.weight(), QFont::DemiBold);
        EXPECT_EQ(x.stylo.color(), theme::couleur(theme::Theme::actuel().alerte));
    }
    // Modified and waiting: the change sentence, then the marker.
    c["statut"] = "modifie";
    c["salle"] = "C4";
    c["initial"] = {{"matiere", "m-a"}, {"salle", "B12"}, {"heure_debut", "08:00"}, {"heure_fin", "09:00"}};
    EXPECT_EQ(peindre_bloc(agenda, c, QRectF(10, 10, 150, 70), false).mid(0, 3),
              (QStringList{"Matière a", "en C4", "à envoyer"}));
}

TEST(Blocs, EncresEtBarres) {
    const theme::Theme& t = theme::Theme::actuel();
    EXPECT_EQ(calendrier::_encre_du_statut(t, "annule"), t.erreur);
    EXPECT_EQ(calendrier::_encre_du_statut(t, "modifie"), t.alerte);
    EXPECT_EQ(calendrier::_encre_du_statut(t, "ajoute"), t.ok);
    EXPECT_EQ(calendrier::_encre_du_statut(t, "normal"), t.texte_faible);
    EXPECT_EQ(calendrier::_encre_du_statut(t, ""), t.texte_faible);

    // A cancelled lesson: title and detail lines struck out, its bold sentence not.
    Agenda agenda;
    Json c = lecon("a", "08:00", "10:00", "2026-12-15");
    c["statut"] = "annule";
    c["motif"] = "grève";
    std::vector<Trace> traces;
    const QStringList textes = peindre_bloc(agenda, c, QRectF(0, 0, 150, 110), false, &traces);
    ASSERT_EQ(textes.mid(0, 3), (QStringList{"Matière a", "Annulé — grève", "08:00–10:00 · 6e a"}));
    std::vector<const Trace*> ecrits;
    for (const Trace& x : traces)
        if (x.genre == Trace::Texte) ecrits.push_back(&x);
    EXPECT_TRUE(ecrits[0]->police.strikeOut());
    EXPECT_FALSE(ecrits[1]->police.strikeOut());
    EXPECT_TRUE(ecrits[2]->police.strikeOut());
    // Its stripe in the error ink; its body on `fond_3`.
    bool lisere_erreur = false, fond_3 = false;
    for (const Trace& x : traces) {
        if (x.genre != Trace::Forme) continue;
        if (x.cadre.width() <= 3.5 && x.brosse.color() == theme::couleur(t.erreur)) lisere_erreur = true;
        if (x.cadre.width() > 100 && x.brosse.color() == theme::couleur(t.fond_3)) fond_3 = true;
    }
    EXPECT_TRUE(lisere_erreur);
    EXPECT_TRUE(fond_3);

    // Elision: a narrow width ends in "…", a negative width counts as 0.
    Enregistreur e(100, 100);
    QPainter p(&e);
    p.setFont(essai::acces(agenda)._police(8));
    EXPECT_TRUE(calendrier::_coupe(p, "Éducation physique et sportive", 60).endsWith(QChar(0x2026)));
    EXPECT_EQ(calendrier::_coupe(p, "court", 400), "court");
    EXPECT_EQ(calendrier::_coupe(p, "court", -5), calendrier::_coupe(p, "court", 0));
}

TEST(Blocs, TitreEtTeinte) {
    const theme::Theme& t = theme::Theme::actuel();
    Agenda agenda;
    Json c = lecon("a", "08:00", "09:00");
    Json sans_nom = c;
    sans_nom.erase("classe_nom");
    sans_nom.erase("matiere_nom");
    using Paire = std::pair<QString, QString>;
    EXPECT_EQ(essai::acces(agenda)._titre_de(c), (Paire{"Matière a", "6e a"}));
    EXPECT_EQ(essai::acces(agenda)._titre_de(sans_nom), (Paire{"—", ""}));
    EXPECT_EQ(agenda.teinte_de(t, c), calendrier::_teinte(t, "m-a"));
    agenda.teinte_par = "classe";
    EXPECT_EQ(essai::acces(agenda)._titre_de(c), (Paire{"6e a", "Matière a"}));
    // A class without rank takes its subject's tint; rank 0 is a rank like another.
    EXPECT_EQ(agenda.teinte_de(t, c), calendrier::_teinte(t, "m-a"));
    agenda.rangs = {{"cl-a", 0}};
    EXPECT_EQ(agenda.teinte_de(t, c), t.teintes.at(0));
    // The hours line of the class view ends with the subject.
    EXPECT_EQ(peindre_bloc(agenda, c, QRectF(0, 0, 150, 54), false).value(1), "08:00–09:00 · Matière a");
}
