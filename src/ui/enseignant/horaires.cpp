/*
 * Shows a week of lessons as a read-only grid. peupler reads the slots, reports where they came
 * from and passes them to _remplir, which groups them by day, sizes the grid and writes each cell
 * with _case. A row stands for no hour: it is only the rank of a slot within its day.
 */
#include "ui/enseignant/horaires.h"

#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace horaires {

const QStringList& JOURS() {
    static const QStringList j{QStringLiteral("Lundi"),   QStringLiteral("Mardi"),    QStringLiteral("Mercredi"),
                               QStringLiteral("Jeudi"),   QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                               QStringLiteral("Dimanche")};
    return j;
}

EcranHoraires::EcranHoraires(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                             cache::Cache* cache_, QWidget* parent)
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent),
      tableau(new QTableWidget(0, 0)) {
    preciser(SOUS_TITRE);
    tableau->verticalHeader()->hide();
    tableau->setAlternatingRowColors(true);
    tableau->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableau->setWordWrap(true);
    corps->addWidget(tableau, 1);
}

void EcranHoraires::peupler(const ecran::Demande&) {
    const auto [creneaux, provenance] = api::enseignant::emploi_du_temps(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));
    _remplir(creneaux);
}

QString EcranHoraires::_case(const api::enseignant::Creneau& c) {
    QStringList lignes;
    // A slot with class « 6e A », no subject and room « 12 » gives its time range, « 6e A » and «
    // salle 12 », with no blank line between.
    for (const QString& l : {c.horaire(), c.classe, c.matiere}) {
        if (!l.isEmpty()) lignes << l;
    }
    if (!c.salle.isEmpty()) lignes << QStringLiteral("salle ") + c.salle;
    return lignes.join(QLatin1Char('\n'));
}

void EcranHoraires::_remplir(const QList<api::enseignant::Creneau>& creneaux) {
    // By day number, each day in the server's order.
    std::map<long long, QList<const api::enseignant::Creneau*>> par_jour;
    // The map holds pointers into `creneaux`, hence the loop by reference: a copy would die at
    // each turn.
    for (const auto& c : creneaux) par_jour[c.jour].append(&c);

    if (creneaux.isEmpty()) {
        preciser(AUCUN_COURS);
        tableau->clear();
        tableau->setRowCount(0);
        tableau->setColumnCount(0);
        return;
    }

    std::set<long long> jours;
    for (long long j = 0; j < JOURS_OUVRES; ++j) jours.insert(j);
    // The set sorts the days and drops duplicates: a slot on day 6 adds Sunday after the six fixed
    // columns, one on day 9 adds « Jour 9 » at the end.
    for (const auto& [j, _] : par_jour) jours.insert(j);

    tableau->clear();
    tableau->setColumnCount(static_cast<int>(jours.size()));
    QStringList entetes;
    qsizetype lignes = 0;
    for (const long long j : jours) {
        entetes << ((j >= 0 && j < JOURS().size()) ? JOURS().at(static_cast<int>(j))
                                                   : QStringLiteral("Jour ") + QString::number(j));
        // The fullest day sets the height: with 5 slots on Monday and 3 on Tuesday there are 5
        // rows, and Tuesday's last two cells stay empty.
        if (const auto it = par_jour.find(j); it != par_jour.end()) lignes = std::max(lignes, it->second.size());
    }
    tableau->setHorizontalHeaderLabels(entetes);
    tableau->setRowCount(static_cast<int>(lignes));

    int colonne = 0;
    int aujourd_hui = -1;
    // Qt numbers Monday 1 to Sunday 7, the slots Monday 0: a Wednesday gives 3 - 1 = 2.
    const long long jour_du_poste = jour_de_l_ecole::aujourdhui(*horloge).dayOfWeek() - 1;
    for (const long long j : jours) {
        // Stays -1 when today has no column, as on a Sunday without lessons, and nothing is
        // selected.
        if (j == jour_du_poste) aujourd_hui = colonne;
        if (const auto it = par_jour.find(j); it != par_jour.end()) {
            for (int k = 0; k < it->second.size(); ++k)
                tableau->setItem(k, colonne, new QTableWidgetItem(_case(*it->second.at(k))));
        }
        tableau->horizontalHeader()->setSectionResizeMode(colonne, QHeaderView::Stretch);
        ++colonne;
    }
    // Done once the cells are written, since a row's height depends on their lines of text.
    tableau->resizeRowsToContents();
    if (aujourd_hui >= 0) tableau->selectColumn(aujourd_hui);
    preciser(QString::number(creneaux.size()) +
             QStringLiteral(" créneaux dans la semaine. Le jour se lit sur l'accueil."));
}

}  // namespace horaires
