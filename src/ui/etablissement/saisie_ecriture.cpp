/*
 * Lets a person type a manual journal entry, checks it as they type, and creates it through the
 * write queue. The window turns its table rows into entry lines, and each change reruns one check
 * that rewrites the totals, the warning and the state of both sending buttons. On sending, it
 * emits the request body; the handler connected in the opener creates the entry and, on a refusal,
 * calls back into the window before the signal returns, so the window knows whether to close. The
 * creation goes through the screen's queue first, then writes the mirror from the answer or from a
 * locally built row. The screen, its client, its queue and its mirror are shared by these steps
 * and belong to the caller.
 */
#include "ui/etablissement/saisie_ecriture.h"

#include "api/client.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/pages_ouvertes.h"
#include "ui/ressource/ressource.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace saisie_ecriture {

namespace {

QString texte_de(const Json& ligne, std::string_view cle) { return valeurs::texte_ou_vide(ligne, cle); }

QLabel* legende(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

// An amount as the cell shows it: nothing for none, zero or an empty text.
QString texte_du_montant(const Json& valeur) {
    if (valeurs::vide(valeur)) return {};
    // An amount that is already text goes in unchanged; other values are written out by the shared
    // helper.
    if (valeur.is_string()) return QString::fromStdString(valeur.get<std::string>());
    return valeurs::texte(valeur);
}

// A shallow merge: a key present in both takes the value from `dessus`, nested objects are
// replaced whole, and a `dessus` that is not an object changes nothing.
void superposer(Json& dessous, const Json& dessus) {
    if (!dessus.is_object()) return;
    for (const auto& [cle, valeur] : dessus.items()) dessous[cle] = valeur;
}

}  // namespace

// Builds the widgets from top to bottom, then binds the totals label and the two buttons to their
// members near the end. Until that point `_recompter` returns at once, so the lines can be added
// while the page is half built.
NouvelleEcriture::NouvelleEcriture(const std::vector<Json>& comptes_, QWidget* parent,
                                   const std::vector<Json>& journaux, const std::vector<Json>& ecoles)
    : modale::Page(QStringLiteral("Nouvelle écriture"),
                   QStringLiteral("Au moins deux lignes, et débit = crédit — sinon rien ne part."), parent, 760) {
    // The member keeps only the accounts that can take entries, and every line's selector is
    // filled from it. The order compares numbers as text, so "6011" comes before "62".
    comptes = ecriture::comptes_imputables(comptes_);
    std::stable_sort(comptes.begin(), comptes.end(),
                     [](const Json& a, const Json& b) { return texte_de(a, "numero") < texte_de(b, "numero"); });

    journal = new selecteur::Selecteur(this, QStringLiteral("Journal…"));
    std::vector<Json> ouverts;
    // Only an `is_active` equal to false closes a journal; a row without that flag is still
    // offered.
    for (const Json& j : journaux)
        if (!(j.is_object() && valeurs::champ(j, "is_active") == false)) ouverts.push_back(j);
    // "OD" goes ahead of the rest and the others follow by code: AC, BQ, OD becomes OD, AC, BQ. As
    // index 0 is selected below, "OD" is the default journal whenever it is open.
    std::stable_sort(ouverts.begin(), ouverts.end(), [](const Json& a, const Json& b) {
        const QString ca = texte_de(a, "code"), cb = texte_de(b, "code");
        const bool oa = ca == QLatin1String("OD"), ob = cb == QLatin1String("OD");
        if (oa != ob) return oa;
        return ca < cb;
    });
    for (const Json& j : ouverts)
        journal->addItem(texte_de(j, "code") + QStringLiteral(" — ") + texte_de(j, "intitule"), texte_de(j, "id"));
    if (journal->count() > 0) journal->setCurrentIndex(0);
    // With no open journal the selector exists but stays hidden and gets no row in the page;
    // `_envoyer` then passes an empty code.
    journal->setVisible(journal->count() > 0);

    auto* entete = new QGridLayout;
    entete->setHorizontalSpacing(12);
    date = new QDateEdit(jour_de_l_ecole::aujourdhui(), this);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    libelle = new QLineEdit(this);
    libelle->setPlaceholderText(QStringLiteral("Régularisation caisse, dotation…"));
    reference = new QLineEdit(this);
    reference->setPlaceholderText(QStringLiteral("N° de pièce, facture…"));
    entete->addWidget(legende(QStringLiteral("Date"), this), 0, 0);
    entete->addWidget(legende(QStringLiteral("Libellé *"), this), 0, 1);
    entete->addWidget(legende(QStringLiteral("Référence"), this), 0, 2);
    entete->addWidget(date, 1, 0);
    entete->addWidget(libelle, 1, 1);
    entete->addWidget(reference, 1, 2);
    entete->setColumnStretch(1, 2);
    corps->addLayout(entete);

    tableau = new QTableWidget(0, static_cast<int>(COLONNES.size()), this);
    tableau::habiller(tableau, COLONNES, COL_LIBELLE);
    tableau->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tableau->setSelectionBehavior(QAbstractItemView::SelectItems);
    tableau->setMinimumHeight(200);
    // Typing in a label or amount cell arrives here; account selectors are cell widgets and need
    // their own connection, made in `ajouter_ligne`.
    connect(tableau, &QTableWidget::itemChanged, this, [this] { _recompter(); });
    corps->addWidget(tableau, 1);
    for (int i = 0; i < LIGNES_AU_DEPART; ++i) ajouter_ligne();

    auto* pied = new QHBoxLayout;
    bouton_ligne = new QPushButton(QStringLiteral("Ajouter une ligne"), this);
    bouton_ligne->setProperty("role", QStringLiteral("discret"));
    connect(bouton_ligne, &QPushButton::clicked, this, [this] { ajouter_ligne(); });
    pied->addWidget(bouton_ligne);
    pied->addStretch(1);
    auto* somme = new QLabel(QString(), this);
    somme->setObjectName(QStringLiteral("SousTitre"));
    pied->addWidget(somme);
    corps->addLayout(pied);
    // The check's warning comes and goes as the person types: below the lines, in a place kept for
    // it, so that the grid never moves under the pointer.
    if (bandeau) {
        // The base page has already placed the banner in a layout, so it is taken out of there
        // before being added under the lines: a widget belongs to one layout at a time.
        if (QWidget* dessus = bandeau->parentWidget(); dessus && dessus->layout())
            dessus->layout()->removeWidget(bandeau);
        QSizePolicy garde = bandeau->sizePolicy();
        garde.setRetainSizeWhenHidden(true);
        bandeau->setSizePolicy(garde);
        corps->addWidget(bandeau);
    }

    // This row is inserted at position 0, and so is the school row after it, so the school ends up
    // on top, then the journal, then the header grid.
    if (journal->count() > 0) {
        auto* rangee = new QHBoxLayout;
        rangee->addWidget(legende(QStringLiteral("Journal"), this));
        rangee->addWidget(journal, 1);
        corps->insertLayout(0, rangee);
    }
    // With no school or a single one, `ecole` stays null: the checks on it are skipped and the
    // body carries no school key.
    if (ecoles.size() > 1) {
        ecole = new selecteur::Selecteur(this, QStringLiteral("École…"));
        ecole->setObjectName(QStringLiteral("ecole"));
        // The empty data of this choice is what `_recompter` and `_envoyer` read as "no school
        // chosen", so a school must be picked explicitly.
        ecole->addItem(QStringLiteral("—"), QString());
        for (const Json& e : ecoles) {
            const QString id = texte_de(e, "id"), nom = texte_de(e, "nom");
            ecole->addItem(nom.isEmpty() ? id : nom, id);
        }
        connect(ecole, &QComboBox::currentIndexChanged, this, [this] { _recompter(); });
        auto* rangee = new QHBoxLayout;
        rangee->addWidget(legende(QStringLiteral("École *"), this));
        rangee->addWidget(ecole, 1);
        corps->insertLayout(0, rangee);
    }

    QPushButton* annuler = bouton(QStringLiteral("Annuler"));
    connect(annuler, &QPushButton::clicked, this, [this] { reject(); });
    QPushButton* brouillard = bouton(QStringLiteral("Garder au brouillard"));
    brouillard->setEnabled(false);
    connect(brouillard, &QPushButton::clicked, this, [this] { garder_au_brouillard(); });
    QPushButton* enregistrer = bouton(QStringLiteral("Valider l'écriture"), QStringLiteral("principal"));
    enregistrer->setEnabled(false);
    connect(enregistrer, &QPushButton::clicked, this, [this] { valider(); });
    // From here on `_recompter` does its work; the explicit call at the end of the constructor
    // sets the first totals and button states.
    totaux = somme;
    bouton_brouillard = brouillard;
    bouton_enregistrer = enregistrer;

    connect(libelle, &QLineEdit::textChanged, this, [this] { _recompter(); });
    _recompter();
}

// Appends one empty row with its own account selector. The row number is used only while building
// and is not captured by the connection, since `_recompter` rereads the whole table.
void NouvelleEcriture::ajouter_ligne() {
    const int rang = tableau->rowCount();
    tableau->insertRow(rang);
    auto* choix = new selecteur::Selecteur(tableau, QStringLiteral("Compte…"));
    choix->addItem(QStringLiteral("—"), QString());
    for (const Json& c : comptes)
        choix->addItem(texte_de(c, "numero") + QStringLiteral(" — ") + texte_de(c, "intitule"), texte_de(c, "id"));
    connect(choix, &QComboBox::currentIndexChanged, this, [this] { _recompter(); });
    // The item under the selector is enabled but neither editable nor selectable; with all edit
    // triggers on, a default item could open a text editor in the account cell.
    auto* dessous = new QTableWidgetItem(QString());
    dessous->setFlags(Qt::ItemIsEnabled);
    tableau->setItem(rang, COL_COMPTE, dessous);
    tableau->setCellWidget(rang, COL_COMPTE, choix);
    tableau->setItem(rang, COL_LIBELLE, new QTableWidgetItem(QString()));
    for (int colonne : {COL_DEBIT, COL_CREDIT}) {
        auto* montant = new QTableWidgetItem(QString());
        montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tableau->setItem(rang, colonne, montant);
    }
    tableau->setColumnWidth(COL_COMPTE, 260);
}

// Fills a row that must already exist: an index out of range is ignored and no row is added. A
// window opens with rows 0 and 1, so a third line needs `ajouter_ligne` before `poser_ligne(2,
// ...)`.
void NouvelleEcriture::poser_ligne(int rang, const QString& compte, const QString& libelle_, const Json& debit,
                                   const Json& credit) {
    if (rang < 0 || rang >= tableau->rowCount()) return;
    if (auto* choix = qobject_cast<selecteur::Selecteur*>(tableau->cellWidget(rang, COL_COMPTE))) {
        // An unknown account gives -1 and falls back to index 0, the "—" choice with empty data,
        // rather than leaving an earlier account selected.
        const int i = choix->findData(compte);
        choix->setCurrentIndex(i < 0 ? 0 : i);
    }
    const auto ecrire = [this, rang](int colonne, const QString& texte) {
        if (QTableWidgetItem* item = tableau->item(rang, colonne)) item->setText(texte);
    };
    ecrire(COL_LIBELLE, libelle_);
    ecrire(COL_DEBIT, texte_du_montant(debit));
    ecrire(COL_CREDIT, texte_du_montant(credit));
}

QString NouvelleEcriture::_texte(int rang, int colonne) const {
    const QTableWidgetItem* item = tableau->item(rang, colonne);
    return item ? item->text() : QString();
}

// Rebuilt from the widgets at each call, so the table is the only place where the lines are held.
// A missing selector or cell reads as empty text, and the position in the list is the row number.
QList<ecriture::Ligne> NouvelleEcriture::lignes() const {
    QList<ecriture::Ligne> r;
    for (int rang = 0; rang < tableau->rowCount(); ++rang) {
        const auto* choix = qobject_cast<const selecteur::Selecteur*>(tableau->cellWidget(rang, COL_COMPTE));
        r.append(ecriture::Ligne{choix ? choix->currentData().toString() : QString(),
                                 _texte(rang, COL_LIBELLE).trimmed(), ecriture::montant(_texte(rang, COL_DEBIT)),
                                 ecriture::montant(_texte(rang, COL_CREDIT))});
    }
    return r;
}

// Recomputes everything from the table rather than adjusting running sums, so it can be called
// after any change and in any order.
void NouvelleEcriture::_recompter() {
    if (!totaux || !bouton_brouillard || !bouton_enregistrer) return;
    const QList<ecriture::Ligne> toutes = lignes();
    Decimal debit, credit;
    bool remplie = false;
    for (const ecriture::Ligne& l : toutes) {
        // Empty rows count neither in the sums nor as typed work; if all are empty, `remplie`
        // stays false and no warning is raised on a fresh window.
        if (l.vide()) continue;
        remplie = true;
        debit += l.debit;
        credit += l.credit;
    }
    const QString refus = ecriture::verifier(toutes);
    // The gap is shown without its sign: debit 1000 and credit 1500 give -500, written as a gap of
    // 500. Only an exact zero is called balanced.
    const Decimal ecart = debit - credit;
    QString texte =
        QStringLiteral("Débit ") + ecriture::francs(debit) + QStringLiteral(" · Crédit ") + ecriture::francs(credit);
    texte += ecart.est_zero() ? QStringLiteral(" · équilibrée")
                              : QStringLiteral(" · écart ") + ecriture::francs(ecart.est_negatif() ? -ecart : ecart);
    totaux->setText(texte);
    const bool sans_ecole = ecole && ecole->currentData().toString().isEmpty();
    // Both buttons share one condition, so a draft must balance and be labelled just like a
    // validated entry.
    const bool prete = refus.isEmpty() && !libelle->text().trimmed().isEmpty() && !sans_ecole;
    bouton_brouillard->setEnabled(prete);
    bouton_enregistrer->setEnabled(prete);
    // One message at a time: the entry rule comes before the missing school. A missing label
    // raises no message here, it only keeps the buttons off; `_envoyer` is what names it.
    dire(!remplie           ? QString()
         : !refus.isEmpty() ? refus
         : sans_ecole       ? ECOLE_REQUISE
                            : QString(),
         QStringLiteral("alerte"));
}

// Repeats the checks of `_recompter` because `valider` and `garder_au_brouillard` are public and
// can be called without the buttons. The flag changes nothing but the body that is built.
void NouvelleEcriture::_envoyer(bool valider_) {
    if (const QString refus = ecriture::verifier(lignes()); !refus.isEmpty()) {
        dire(refus, QStringLiteral("erreur"));
        return;
    }
    if (libelle->text().trimmed().isEmpty()) {
        dire(LIBELLE_REQUIS, QStringLiteral("erreur"));
        return;
    }
    if (ecole && ecole->currentData().toString().isEmpty()) {
        dire(ECOLE_REQUISE, QStringLiteral("erreur"));
        return;
    }
    const QString code = journal->count() > 0 ? journal->currentData().toString() : QString();
    Json corps_ = ecriture::corps(date->date().toString(QStringLiteral("yyyy-MM-dd")), libelle->text().trimmed(),
                                  reference->text().trimmed(), lignes(), code, valider_);
    if (ecole) corps_["ecole"] = ecole->currentData().toString().toStdString();
    // The order matters: clear any earlier refusal, emit, then read the answer. The opener's
    // handler runs inside the emit and may call `refuser`; with a queued connection the page would
    // be accepted before the refusal came.
    refus_.reset();
    Q_EMIT enregistre(corps_);
    // The instance refused it: the entry stays as typed, with the reason.
    if (refus_) {
        // The prefix introduces a sentence that came from the instance; a failure of this
        // workstation is shown bare.
        dire((refus_de_l_etablissement_ ? ressource::PREFIXE_REPONSE : QString()) + *refus_, QStringLiteral("erreur"));
        refus_.reset();
        return;
    }
    accept();
}

// The cells are taken raw, untrimmed and unparsed, so even an added space is a difference. The row
// count is part of the list, so adding an empty line counts as a change too.
QStringList NouvelleEcriture::_saisie() const {
    QStringList r{date->date().toString(Qt::ISODate),
                  libelle->text(),
                  reference->text(),
                  journal->currentData().toString(),
                  ecole ? ecole->currentData().toString() : QString(),
                  QString::number(tableau->rowCount())};
    for (int rang = 0; rang < tableau->rowCount(); ++rang) {
        const auto* choix = qobject_cast<const selecteur::Selecteur*>(tableau->cellWidget(rang, COL_COMPTE));
        r << (choix ? choix->currentData().toString() : QString());
        for (int colonne : {COL_LIBELLE, COL_DEBIT, COL_CREDIT}) r << _texte(rang, colonne);
    }
    return r;
}

void NouvelleEcriture::showEvent(QShowEvent* evenement) {
    modale::Page::showEvent(evenement);
    // Taken at the first showing only: hiding and showing the page again must not turn typed work
    // into the new reference. Whatever was filled in before that showing belongs to the reference.
    if (!saisie_montree_) saisie_montree_ = _saisie();
}

QString NouvelleEcriture::travail_non_envoye() const {
    // Nothing is reported once the page is finished, before it has been shown, or when the
    // contents are back to what they were at first, even after edits.
    if (est_finie() || !saisie_montree_ || _saisie() == *saisie_montree_) return {};
    const QString nom = titre ? titre->text() : QString();
    return (nom.isEmpty() ? QString() : QStringLiteral("« ") + nom + QStringLiteral(" » : ")) +
           QStringLiteral("ce qui a été saisi n'est pas enregistré.");
}

// Only stores the refusal; `_envoyer` displays it once the signal returns. Called at any other
// time it has no effect, as the next sending clears it first.
void NouvelleEcriture::refuser(const QString& message, bool de_l_etablissement) {
    refus_ = message;
    refus_de_l_etablissement_ = de_l_etablissement;
}

// Works in two stages: hand the write to the queue, then reflect its outcome in the mirror. Both
// are required, and without either one nothing is attempted and the refusal says so.
Creation creer(ressource::EcranRessource& ecran, const Json& corps) {
    if (!ecran.file || !ecran.miroir) return {ressource::NI_FILE_NI_MIROIR, {}};
    const ressources::Ressource& r = ecran.ressource;
    QString identifiant = valeurs::texte_ou_vide(corps, "id");
    // An identifier given in the body is kept, otherwise one is made here. The same value serves
    // as the row's id, its client reference and the queued write's object, so the local row and
    // the write stay matched even before an answer comes.
    if (identifiant.isEmpty()) identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json envoye = corps.is_object() ? corps : Json::object();
    envoye["id"] = identifiant.toStdString();
    envoye["reference_client"] = identifiant.toStdString();
    QString nom_ligne = ressource::_texte(valeurs::champ(envoye, r.libelle_ligne.toStdString()));
    // Without a label, the write is named by the first eight characters of its identifier, the
    // part before the first dash of a UUID.
    if (nom_ligne.isEmpty()) nom_ligne = identifiant.left(8);

    api::envoi::Geste g;
    g.libelle = r.titre + QStringLiteral(" : ") + nom_ligne;
    g.methode = QStringLiteral("POST");
    // A resource with its own creation address uses it; otherwise the address is the common
    // prefix, the resource name and a slash.
    g.url = r.url_creation.isEmpty() ? ressource::PREFIXE + r.nom + QLatin1Char('/') : r.url_creation;
    g.corps = envoye;
    g.identifiant = identifiant;
    g.ressource = r.nom;
    g.objet = identifiant;
    g.creation = true;
    // One entry at a time: each write tries the network again.
    g.essayer = true;
    Creation c;
    try {
        c.resultat = api::envoi::poser(ecran.client, *ecran.file, g);
    } catch (const ErreurApi& erreur) {
        // Returns before the mirror is touched, so a refused entry leaves no row behind. Only
        // `ErreurApi` becomes a refusal sentence; another exception passes to the caller.
        c.refus = raison(erreur);
        return c;
    }
    // A non-empty object in the answer is the instance's own row and is stored as it is. An answer
    // without one falls through to the row built from what was sent.
    if (c.resultat.envoye && c.resultat.charge && c.resultat.charge->is_object() && !c.resultat.charge->empty()) {
        ecran.miroir->poser(r.nom, std::vector<Json>{*c.resultat.charge}, false);
    } else {
        Json ligne = envoye;
        // Adds the labels of the referenced rows to the sent body. The id is written again
        // afterwards because the overlay may replace any key.
        superposer(ligne, ecran.libelles_des_references(envoye));
        ligne["id"] = identifiant.toStdString();
        if (c.resultat.envoye) {
            // The write did go out, so a local mark brought in by the body or the labels must not
            // remain on the row.
            ligne.erase("_local");
            ecran.miroir->poser(r.nom, std::vector<Json>{ligne}, false);
        } else {
            // Kept in the queue only: the row is marked local so that it can be told from one the
            // instance has accepted.
            ligne["_local"] = true;
            ecran.miroir->poser(r.nom, std::vector<Json>{ligne}, true);
        }
    }
    return c;
}

// The table is built once, on the first call. The amount and account labels come from the column
// headings, so a refusal names a field with the same word as the grid.
QHash<QString, QString> libelles_des_champs() {
    static const QHash<QString, QString> libelles = {
        {QStringLiteral("ecole"), QStringLiteral("École")},
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("libelle"), QStringLiteral("Libellé")},
        {QStringLiteral("reference"), QStringLiteral("Référence")},
        {QStringLiteral("journal"), QStringLiteral("Journal")},
        {QStringLiteral("lignes"), QStringLiteral("Lignes")},
        {QStringLiteral("compte"), COLONNES[COL_COMPTE]},
        {QStringLiteral("debit"), COLONNES[COL_DEBIT]},
        {QStringLiteral("credit"), COLONNES[COL_CREDIT]},
        {QStringLiteral("annee_scolaire"), QStringLiteral("Année scolaire")}};
    return libelles;
}

// The resource's own labels go in first and the entry's labels second; inserting an existing key
// replaces it, so the entry's wording wins. If the resource is not in the catalogue, the entry's
// labels serve alone.
QString raison(const ErreurApi& erreur) {
    QHash<QString, QString> libelles;
    if (const ressources::Ressource* r = ressources::trouver(QStringLiteral("ecritures")))
        libelles = ressource::_libelles_des_champs(*r);
    const QHash<QString, QString> propres = libelles_des_champs();
    for (auto it = propres.cbegin(); it != propres.cend(); ++it) libelles.insert(it.key(), it.value());
    return ressource::_raison(erreur, libelles);
}

// The page is a child of the screen, and the handler is tied to the screen's lifetime, which is
// why it can hold the screen by reference. It is connected before the page opens, so no sending
// goes unheard.
NouvelleEcriture* ouvrir(ressource::EcranRessource& ecran) {
    if (!ecran.miroir) return nullptr;
    const std::vector<Json> comptes =
        ecran.miroir->lister(QStringLiteral("comptes-comptables"), QString(), Json(), QStringLiteral("numero"));
    const std::vector<Json> journaux = ecran.miroir->lister(QStringLiteral("journaux"));
    // The whole scope viewed: the entry belongs to one school's books, which the window asks.
    std::vector<Json> ecoles;
    // With a school selected in the client, the list stays empty and the window asks nothing.
    // Without a client, the schools are listed as for the whole scope.
    if (!ecran.client || ecran.client->ecole.isEmpty())
        ecoles = ecran.miroir->lister(QStringLiteral("ecoles"), QString(), Json(), QStringLiteral("nom"));
    auto* page = new NouvelleEcriture(comptes, &ecran, journaux, ecoles);
    // A guarded pointer, because the page may be gone by the time the creation returns; the
    // refusal is then dropped instead of reaching a deleted object.
    const QPointer<NouvelleEcriture> garde = page;
    QObject::connect(page, &NouvelleEcriture::enregistre, &ecran, [&ecran, garde](const Json& corps) {
        const Creation c = creer(ecran, corps);
        if (!c.refus.isEmpty()) {
            // That one sentence comes from this workstation, not from the instance, so comparing
            // with it decides whether the window adds the response prefix.
            if (garde) garde->refuser(c.refus, c.refus != ressource::NI_FILE_NI_MIROIR);
            return;
        }
        // Said from this write's own outcome, not from whatever else waits in the queue.
        const bool envoye = c.resultat.envoye;
        Q_EMIT ecran.reseau(envoye, envoye ? QString() : QStringLiteral("gardé sur ce poste"));
        ecran.recharger();
        ecran.dire(envoye ? ENREGISTREE : GARDEE, QStringLiteral("info"));
    });
    page->open();
    return page;
}

void inscrire() {
    // The page is opened over whichever screen the registry passes in; without a mirror there,
    // `ouvrir` gives back null.
    pages_ouvertes::inscrire(pages_ouvertes::ECRITURE,
                             [](const pages_ouvertes::Depart& depart) { return ouvrir(depart.ecran); });
}

}  // namespace saisie_ecriture
