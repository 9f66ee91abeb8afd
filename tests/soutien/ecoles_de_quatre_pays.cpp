/*
 * Makes four schools that share one label, one calendar and a level the demo already has, each
 * with three terms and one class at its own fees. A table gives what differs and one loop does the
 * writes. Unlike a once-per-instance fixture, it keeps nothing between calls: each call writes
 * four more schools and returns them by value.
 */
#include "ecoles_de_quatre_pays.h"

#include "fabrique_ecole.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <array>

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

}  // namespace

EcolesDeQuatrePays creer_ecoles_de_quatre_pays(const InstanceDemo& instance, const QDate& aujourdhui) {
    const FabriqueEcole f(instance, QStringLiteral("Les écoles de quatre pays"));
    EcolesDeQuatrePays g;
    // The comparison is strict, so on 1 October the year starting that very day is used:
    // 2026-10-01 gives 2026, 2026-10-02 gives 2027.
    const int y = aujourdhui.year() + (aujourdhui > QDate(aujourdhui.year(), 10, 1) ? 1 : 0);
    g.debut = QDate(y, 10, 1);
    g.fin = QDate(y + 1, 7, 31);
    g.libelle = QStringLiteral("%1-%2").arg(y).arg(y + 1);
    const NiveauDUnCycle premier = premier_niveau_d_un_cycle(instance);
    // Checked before the loop, so nothing is half made when the demo has no usable level.
    if (premier.cycle.isEmpty()) throw Erreur(QStringLiteral("Aucun niveau de la démo n'a de cycle."));
    struct Def {
        const char *nom, *sigle, *ville, *pays, *classe;
        long long mensualite, frais;
    };
    // Four schools but three countries: RD Congo comes twice, with Kinshasa and Lubumbashi, which
    // keep different hours.
    const std::array<Def, 4> defs{{
        {"Collège Lumière — Lomé", "CLL", "Lomé", "Togo", "6e Bè", 22000, 6000},
        {"Lycée Chari — N'Djamena", "LCN", "N'Djamena", "Tchad", "6e Chagoua", 31000, 8000},
        {"Complexe scolaire Gombe — Kinshasa", "CSGK", "Kinshasa", "RD Congo", "6e Humanités", 45000, 12000},
        {"Institut Kipushi — Lubumbashi", "IKL", "Lubumbashi", "RD Congo", "6e Kenya", 38000, 9500},
    }};
    const QByteArray libelle = g.libelle.toUtf8();
    for (const Def& d : defs) {
        EcoleDuGroupe e;
        e.nom = QString::fromUtf8(d.nom);
        e.pays = QString::fromUtf8(d.pays);
        e.ville = QString::fromUtf8(d.ville);
        e.classe_nom = QString::fromUtf8(d.classe);
        e.mensualite = d.mensualite;
        e.frais = d.frais;
        f.ecole(d.nom, d.sigle, d.ville, premier.cycle, libelle.constData(), iso(g.debut).c_str(), iso(g.fin).c_str(),
                e.ecole, e.annee, d.pays);
        e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", d.classe},
                                                           {"niveau", j(premier.niveau)},
                                                           {"capacite", 60},
                                                           {"tarif_mensuel", d.mensualite},
                                                           {"frais_inscription", d.frais},
                                                           {"annee_scolaire", j(e.annee)},
                                                           {"ecole", j(e.ecole)}});
        // The dates are temporaries that live until this call returns; moving the list to a
        // variable would leave its pointers dangling.
        f.periodes(e.ecole, e.annee, "trimestre",
                   {{"Trimestre 1", iso(g.debut).c_str(), iso(QDate(y, 12, 20)).c_str()},
                    {"Trimestre 2", iso(QDate(y + 1, 1, 4)).c_str(), iso(QDate(y + 1, 3, 31)).c_str()},
                    {"Trimestre 3", iso(QDate(y + 1, 4, 1)).c_str(), iso(g.fin).c_str()}},
                   0);
        // Copied in last, once every id is filled.
        g.ecoles.push_back(e);
    }
    return g;
}

}  // namespace soutien
