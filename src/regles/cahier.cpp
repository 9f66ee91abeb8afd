#include "regles/cahier.h"

#include "socle/valeurs.h"

#include <algorithm>

namespace cahier {

namespace {

// A key read as text: missing, null and every empty value give the empty text.
QString lire(const Json& ligne, std::string_view cle) { return valeurs::texte_ou_vide(ligne, cle); }

}  // namespace

Page Page::depuis(const Json& seance) {
    Page p;
    p.identifiant = lire(seance, "id");
    p.date = valeurs::debut(lire(seance, "date"), 10);
    // "2025-03-10T08:02:13.5+00:00": the hour as written, no change of zone.
    const QString debut = lire(seance, "heure_debut");
    p.heure = debut.size() < 12 ? QString() : debut.mid(11, 5);
    p.matiere = lire(seance, "matiere_nom");
    p.enseignant = lire(seance, "enseignant_nom");
    p.chapitre = lire(seance, "chapitre_titre");
    if (p.chapitre.isEmpty()) p.chapitre = lire(seance, "chapitre_libre");
    p.contenu = lire(seance, "contenu_traite");
    p.travail = lire(seance, "travail_donne");
    return p;
}

QList<Page> cahier_de_textes(const std::vector<Json>& seances, const QString& classe) {
    QList<Page> pages;
    for (const Json& s : seances) {
        if (lire(s, "classe") != classe || lire(s, "statut") != VALIDE) continue;
        pages.append(Page::depuis(s));
    }
    // Both keys are fixed-width ISO texts: their text order is time order, and an empty one
    // comes after every filled one.
    std::stable_sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.heure > b.heure;
    });
    return pages;
}

}  // namespace cahier
