// CTest label: agenda
// Lessons, holidays and paints of the agenda tests: a lesson from a few keys, a fixed clock in
// the workstation's zone, a paint into an image (which rebuilds `blocs`) or into a recorder.
#pragma once

#include "socle/jour_de_l_ecole.h"
#include "socle/json.h"
#include "soutien/soutien.h"
#include "ui/enseignant/calendrier.h"
#include "ui/kit/enregistreur.h"
#include "ui/kit/theme.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace essai_agenda {

// A weekly slot (no `date`) or a dated lesson, with the keys the agenda reads.
inline Json lecon(const std::string& id, const std::string& debut, const std::string& fin, const std::string& date = {},
                  const std::string& jour = {}) {
    Json c = {{"id", id},
              {"heure_debut", debut},
              {"heure_fin", fin},
              {"classe", "cl-" + id},
              {"classe_nom", "6e " + id},
              {"matiere", "m-" + id},
              {"matiere_nom", "Matière " + id},
              {"enseignant_nom", "M. Traoré"},
              {"salle", "B12"}};
    if (!date.empty()) c["date"] = date;
    if (!jour.empty()) c["jour"] = jour;
    return c;
}

inline Json conge(const std::string& nom, const std::string& debut, const std::string& fin) {
    return Json{{"id", "cg-1"},    {"nom", nom},   {"date_debut", debut},
                {"date_fin", fin}, {"cycles", ""}, {"classes", ""}};
}

// A clock standing at a date and time of the school the workstation shows (its wall clock, in
// its zone, whatever this computer's).
inline qint64 instant(const QDate& jour, const QTime& heure) {
    return QDateTime(jour, heure, jour_de_l_ecole::zone(jour_de_l_ecole::fuseau())).toMSecsSinceEpoch();
}

// Paints the agenda as the screen would, sized `largeur` × `hauteur` (0: its size hint's height).
inline QImage peindre(calendrier::Agenda& agenda, int largeur, int hauteur = 0) {
    agenda.resize(largeur, hauteur > 0 ? hauteur : agenda.sizeHint().height());
    QImage image(agenda.size(), QImage::Format_ARGB32);
    agenda.render(&image);
    return image;
}

// The texts a recorder received, in drawing order.
inline QStringList textes(kit_tests::Enregistreur& e) {
    QStringList t;
    for (const kit_tests::Trace& trace : e.traces())
        if (trace.genre == kit_tests::Trace::Texte) t << trace.texte;
    return t;
}

}  // namespace essai_agenda
