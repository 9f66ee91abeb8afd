/*
 * Presents the slots of one day as a sentence, as points on a map and as table rows, and keeps map
 * and table on the same slot. `montrer` rewrites everything from one record. The slot identifier
 * ties the parts together: it names the map point, keys `positions` and is stored on the first
 * cell of each row. The two slots for clicks and selection rely on it, so rows and positions must
 * come from the same call.
 */
#include "ui/etablissement/blocs.h"

#include "ui/kit/tableau.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QResizeEvent>
#include <QSet>
#include <QStringList>
#include <QTableWidget>

namespace ui::etablissement {

namespace {

// A code missing from the tally counts as 0, so callers need not tell "absent" from "none".
long long compte(const terrain::Terrain& etat, const QString& code) {
    for (const auto& [c, n] : etat.bilan)
        if (c == code) return n;
    return 0;
}

const QString SEPARATEUR = QStringLiteral(" · ");
const QStringList MOIS = {QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                          QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                          QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
                          QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};

}  // namespace

QString _phrase_du_jour(const terrain::Terrain& etat) {
    QString phrase;
    const long long total = compte(etat, QStringLiteral("total"));
    if (total != 0) {
        QStringList parties;
        // The plural starts above 1: "1 créneau", "2 créneaux".
        parties << QString::number(total) + QStringLiteral(" créneau") + (total > 1 ? QStringLiteral("x") : QString()) +
                       (etat.aujourdhui ? QStringLiteral(" aujourd'hui") : QStringLiteral(" ce jour-là"));
        // The number in class is stated even at 0, while the three counts below are left out when
        // zero. A total of 5 with 3 in class and 2 without check-in, today, reads "5 créneaux
        // aujourd'hui · 3 en classe · 2 sans pointage".
        parties << QString::number(compte(etat, QStringLiteral("en_classe"))) + QStringLiteral(" en classe");
        const std::pair<const char*, const char*> optionnels[] = {
            {"hors_zone", " hors zone"}, {"sans_pointage", " sans pointage"}, {"a_venir", " à venir"}};
        for (const auto& [code, suite] : optionnels)
            if (const long long n = compte(etat, QString::fromUtf8(code)); n != 0)
                parties << QString::number(n) + QString::fromUtf8(suite);
        phrase = parties.join(SEPARATEUR);
    } else {
        phrase = QStringLiteral("aucun cours à l'emploi du temps ce jour");
    }
    // Added after either form of the sentence, with or without slots.
    if (!etat.enceinte)
        phrase += QStringLiteral(" — l'école n'a pas de position : posez-la dans sa fiche pour voir l'enceinte");
    return phrase;
}

QString _moment_du_jour(const terrain::Terrain& etat) {
    if (etat.aujourdhui) {
        const QString jour = etat.jour.isEmpty() ? QString() : etat.jour.left(1).toUpper() + etat.jour.mid(1);
        return jour + QStringLiteral(" à ") + etat.heure;
    }
    // Months run from 1 while the list starts at 0, so March (3) reads index 2. An invalid date
    // gives 0, which skips the lookup and leaves the name empty.
    const int mois = etat.date.isValid() ? etat.date.month() : 0;
    const QString nom_du_mois = mois >= 1 && mois <= 12 ? MOIS[mois - 1] : QString();
    return QStringLiteral("Pas de cours aujourd'hui — dernier jour de classe : ") + etat.jour.toLower() +
           QLatin1Char(' ') + QString::number(etat.date.isValid() ? etat.date.day() : 0) + QLatin1Char(' ') +
           nom_du_mois;
}

QString _infobulle(const terrain::Creneau& c) {
    QStringList parties;
    QString qui = c.enseignant + SEPARATEUR + c.classe;
    if (!c.matiere.isEmpty()) qui += SEPARATEUR + c.matiere;
    parties << qui;
    parties << QStringLiteral("Créneau ") + c.debut + QStringLiteral(" → ") + c.fin;
    if (c.pointage) {
        QString pointe = QStringLiteral("Pointé ") + c.pointage->debut;
        if (!c.pointage->fin.isEmpty()) pointe += QStringLiteral(" → ") + c.pointage->fin;
        // Tests that a distance is present, not its value: a distance of 0 is still written "0 m
        // de l'école".
        if (c.pointage->distance)
            pointe += SEPARATEUR + QString::number(*c.pointage->distance) + QStringLiteral(" m de l'école");
        parties << pointe;
    }
    parties << c.libelle();
    // Drops an empty state label, which would otherwise leave a trailing separator.
    parties.removeAll(QString());
    return parties.join(SEPARATEUR);
}

BlocTerrain::BlocTerrain(QWidget* parent) : Bloc(QStringLiteral("Sur le terrain"), parent) {
    sous_titre = new QLabel;
    sous_titre->setObjectName(QStringLiteral("SousTitre"));
    sous_titre->setTextFormat(Qt::PlainText);
    sous_titre->setWordWrap(true);
    ajouter(sous_titre);
    rangee = new QBoxLayout(QBoxLayout::LeftToRight);
    rangee->setSpacing(18);
    ajouter_rangee(rangee);
    carte = new CarteGeo(std::nullopt, false);
    // Map and table share one fixed height, so they line up when side by side.
    carte->setFixedHeight(HAUTEUR);
    rangee->addWidget(carte, 1);
    tableau = new QTableWidget;
    tableau::habiller(tableau, COLONNES, 1);
    tableau->setFixedHeight(HAUTEUR);
    rangee->addWidget(tableau, 1);
    // These two connections chain: a clicked point selects its row, and the change of selection
    // then highlights that slot and centres the map on it.
    connect(carte, &CarteGeo::point_clique, this, &BlocTerrain::_eclairer_la_ligne);
    connect(tableau, &QTableWidget::itemSelectionChanged, this, &BlocTerrain::_centrer_sur_la_ligne);
}

void BlocTerrain::montrer(const terrain::Terrain& etat) {
    sous_titre->setText(_moment_du_jour(etat) + QStringLiteral(" — ") + _phrase_du_jour(etat));

    // Cleared first, so that a row can never centre the map on a position from an earlier record.
    positions.clear();
    std::vector<carte::Point> points;
    for (const terrain::Creneau& c : etat.creneaux) {
        // A slot without a located check-in gets no point, but it still has its row in the table
        // below.
        if (!c.pointage || !c.pointage->position) continue;
        const auto [lat, lon] = *c.pointage->position;
        positions.insert(c.identifiant, {lat, lon});
        points.push_back(carte::Point{.identifiant = c.identifiant,
                                      .lat = lat,
                                      .lon = lon,
                                      .ton = c.ton(),
                                      .creux = c.moment != QLatin1String("en_cours"),
                                      .infobulle = _infobulle(c)});
    }
    // Without an enclosure the map is hidden and not refreshed, whereas the table is filled in
    // both cases.
    carte->setVisible(etat.enceinte.has_value());
    if (etat.enceinte) {
        carte->poser_enceintes({*etat.enceinte});
        carte->poser_points(std::move(points));
    }

    // Clearing and refilling would otherwise emit `itemSelectionChanged` and run
    // `_centrer_sur_la_ligne` on half-written rows. The former blocking state is kept and restored
    // at the end, so a caller that had already blocked the signals is respected.
    const bool bloque = tableau->blockSignals(true);
    // Selection belongs to row numbers, not slots: kept, it would point at whichever slot now
    // takes that row.
    tableau->clearSelection();
    tableau->setRowCount(static_cast<int>(etat.creneaux.size()));
    int rang = 0;
    for (const terrain::Creneau& c : etat.creneaux) {
        QString classe = c.classe;
        if (!c.matiere.isEmpty()) classe += SEPARATEUR + c.matiere;
        QString distance;
        if (c.pointage && c.pointage->distance)
            distance = QString::number(*c.pointage->distance) + QStringLiteral(" m");
        const QString heure = c.debut + QStringLiteral("–") + c.fin;
        tableau::poser_cellule(tableau, rang, 0, tableau::Cellule{.texte = heure, .code = true, .fixe = true});
        tableau::poser_cellule(tableau, rang, 1, tableau::Cellule{.texte = c.enseignant, .fort = true});
        tableau::poser_cellule(tableau, rang, 2, classe);
        tableau::poser_cellule(tableau, rang, 3, tableau::Cellule{.texte = c.libelle(), .ton = c.ton()});
        tableau::poser_cellule(tableau, rang, 4, tableau::Cellule{.texte = distance, .nombre = true});
        // Must follow the writing of column 0, whose item carries the identifier, and must use the
        // same column and role as `_identifiant_du_rang`.
        if (QTableWidgetItem* premier = tableau->item(rang, 0)) premier->setData(Qt::UserRole, c.identifiant);
        ++rang;
    }
    tableau->blockSignals(bloque);
}

QString BlocTerrain::_identifiant_du_rang(int rang) const {
    const QTableWidgetItem* premier = tableau->item(rang, 0);
    return premier ? premier->data(Qt::UserRole).toString() : QString();
}

void BlocTerrain::_centrer_sur_la_ligne() {
    QSet<int> rangs;
    // The selection lists cells, so a full row yields five items; the set reduces them to one row
    // number. With no row or several, the map stays where it is.
    for (const QTableWidgetItem* item : tableau->selectedItems()) rangs.insert(item->row());
    if (rangs.size() != 1) return;
    const QString identifiant = _identifiant_du_rang(*rangs.begin());
    const auto position = positions.constFind(identifiant);
    // A slot drawn without a point has no entry here, and selecting it leaves the map unchanged.
    if (position == positions.constEnd()) return;
    carte->eclairer(identifiant);
    carte->centrer(position->first, position->second);
}

void BlocTerrain::_eclairer_la_ligne(const QString& identifiant) {
    // Stops at the first row with this identifier; when none matches, the current selection stays.
    for (int rang = 0; rang < tableau->rowCount(); ++rang) {
        if (_identifiant_du_rang(rang) == identifiant) {
            tableau->selectRow(rang);
            return;
        }
    }
}

void BlocTerrain::resizeEvent(QResizeEvent* evenement) {
    Bloc::resizeEvent(evenement);
    // Uses the new width carried by the event: at 1100 map and table sit side by side, at 1099 the
    // table goes below the map.
    const QBoxLayout::Direction voulue =
        evenement->size().width() >= LARGEUR_COTE_A_COTE ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it changes, which spares a new layout pass at every step of a
    // resize.
    if (rangee->direction() != voulue) rangee->setDirection(voulue);
}

}  // namespace ui::etablissement
