// The projection card: the sentence of the bases, the counter of more pupils and the amount to
// earn, and the five figure cards, all from `projection::simuler` and `eleves_pour`.
#include "ui/etablissement/simulateur.h"

#include "socle/monnaie.h"
#include "ui/etablissement/etablissement.h"
#include "ui/kit/nombre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <limits>

namespace ui::etablissement {

namespace {

// Shown on each figure card from construction until recalculer first runs with bases.
const QString TIRET = QStringLiteral("\u2014");
// Stands in the answer line while the amount is empty, unreadable or zero.
const QString INVITE = QStringLiteral("Tapez un montant : le poste dit combien d'élèves il faut.");

// What sets one figure card apart: the key that carte() looks up, the label and the icon. The
// texts are UTF-8 literals, hence fromUtf8 for the label.
struct Definition {
    const char* cle;
    const char* libelle;
    const char* icone;
};

// The order here is the order in the grid and also the order in which recalculer lists its texts,
// which it matches by position. A card added, removed or moved here needs the same change there.
const Definition CARTES[] = {
    {"gain", "Gain annuel", "arrow-down-left"},     {"classes", "Classes à ouvrir", "door-open"},
    {"cout", "Coût des classes", "arrow-up-right"}, {"resultat", "Résultat annuel", "graph-up-arrow"},
    {"mensuel", "Résultat par mois", "wallet2"},
};

// QString::number puts no thousands separator, so 1200 reads "1200". It serves counts of pupils,
// places and classes; amounts go through francs or en_phrase.
QString entier(long long n) { return QString::number(n); }

// An amount inside a sentence that wraps: its groups and its currency held together, so that a
// line never breaks inside a figure (« 7 701 825 F » stays whole).
QString en_phrase(std::optional<long long> valeur) {
    QString t = ui::etablissement::francs(valeur);
    // The last ordinary space is taken as the one before the currency. In "7 701 825 F" the spaces
    // at 1 and 5 become narrow no-break spaces (U+202F) and the one at 9 becomes a no-break space
    // (U+00A0). A text without spaces comes back unchanged.
    const qsizetype devise = t.lastIndexOf(QLatin1Char(' '));
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == QLatin1Char(' ')) t[i] = i == devise ? QChar(0x00A0) : QChar(0x202F);
    return t;
}

// The style goes in as the object name, the handle by which a Qt style sheet can select the label.
// Plain text format keeps Qt from reading a "<" in the text as markup.
QLabel* etiquette(const QString& texte, const char* style, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QString::fromLatin1(style));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The typed amount as a whole number: none when the field is empty or unreadable; an amount
// beyond 64 bits is read as the largest one, which no number of pupils reaches.
std::optional<long long> montant(const Json& valeur) {
    // The unsigned case must be tested first: is_number_integer is also true for unsigned values,
    // and reading one above the signed maximum as long long would not keep its value.
    if (valeur.is_number_unsigned()) {
        const auto v = valeur.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::numeric_limits<long long>::max();
        return static_cast<long long>(v);
    }
    if (valeur.is_number_integer()) return valeur.get<long long>();
    // Null, text and real numbers all end here, and chercher then shows the invitation.
    return std::nullopt;
}

}  // namespace

Simulateur::Simulateur(QWidget* parent) : widgets::Carte(QStringLiteral("Projection"), parent) {
    hypotheses = etiquette(QString(), "SousTitre", this);
    hypotheses->setWordWrap(true);
    ajouter(hypotheses);

    auto* rangee = new QHBoxLayout();
    rangee->setSpacing(12);
    auto* libelle_eleves = etiquette(QStringLiteral("Élèves en plus"), "Etiquette", this);
    rangee->addWidget(libelle_eleves);
    eleves = new QSpinBox(this);
    // The ceiling comes from the projection rules, so the counter offers no value beyond theirs.
    // setValue also clamps to this range.
    eleves->setRange(0, static_cast<int>(::projection::PLAFOND_ELEVES));
    eleves->setSingleStep(5);
    eleves->setValue(0);
    eleves->setMinimumWidth(110);
    eleves->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eleves->setAccessibleName(QStringLiteral("Élèves en plus"));
    libelle_eleves->setBuddy(eleves);
    rangee->addWidget(eleves);
    rangee->addSpacing(24);
    auto* libelle_objectif = etiquette(QStringLiteral("Je veux gagner de plus par an"), "Etiquette", this);
    rangee->addWidget(libelle_objectif);
    objectif = new nombre::ChampNombre(0, true, this);
    objectif->setPlaceholderText(QStringLiteral("ex. 5 000 000"));
    objectif->setMinimumWidth(150);
    objectif->setAccessibleName(QStringLiteral("Je veux gagner de plus par an"));
    libelle_objectif->setBuddy(objectif);
    rangee->addWidget(objectif);
    symbole = etiquette(monnaie::symbole(), "Etiquette", this);
    rangee->addWidget(symbole);
    rangee->addStretch(1);
    ajouter_rangee(rangee);

    reponse = etiquette(QString(), "SousTitre", this);
    reponse->setWordWrap(true);
    ajouter(reponse);

    grille = new widgets::GrilleDeCartes(this);
    QList<QWidget*> dans_la_grille;
    for (const Definition& d : CARTES) {
        auto* c = new widgets::CarteChiffre(QString::fromUtf8(d.libelle), TIRET, QString(), QString(), QString(),
                                            QString::fromLatin1(d.icone));
        // The key is stored beside its card, in the order of CARTES, which recalculer relies on.
        cartes.append({QString::fromLatin1(d.cle), c});
        dans_la_grille.append(c);
    }
    grille->poser(dans_la_grille);
    ajouter(grille);

    // Connected last, once every widget the slots touch exists. The counter only refreshes the
    // cards and never calls chercher, so when chercher moves the counter the two cannot call each
    // other in a loop.
    connect(eleves, &QSpinBox::valueChanged, this, [this](int) { recalculer(); });
    connect(objectif, &QLineEdit::textChanged, this, [this](const QString&) { chercher(); });
}

widgets::CarteChiffre* Simulateur::carte(const QString& cle) const {
    for (const auto& [k, c] : cartes) {
        if (k == cle) return c;
    }
    return nullptr;
}

// The bases are stored first because recalculer and chercher read the member, not the argument.
// chercher runs last: a typed amount that has an answer decides the counter's final value.
// recalculer is still needed, since an unchanged counter sends no signal and the cards would keep
// figures from the former bases.
void Simulateur::poser(const ::projection::Projection& bases) {
    projection = bases;
    const QString clause = bases.cout_classe != 0
                               ? QStringLiteral("une classe de plus (≈ ") + entier(bases.capacite_moyenne) +
                                     QStringLiteral(" élèves) coûte ") + en_phrase(bases.cout_classe) +
                                     QStringLiteral(" par an")
                               : QStringLiteral("ouvrir une classe ne coûte rien de plus");
    // French keeps the singular for 0 and 1: "1 place libre", "2 places libres". The same suffix
    // serves the noun and the adjective.
    const QString s = bases.places_libres > 1 ? QStringLiteral("s") : QString();
    hypotheses->setText(QStringLiteral("Chaque élève de plus rapporte ") + en_phrase(bases.produit_par_eleve) +
                        QStringLiteral(" par an ; ") + entier(bases.places_libres) + QStringLiteral(" place") + s +
                        QStringLiteral(" libre") + s + QStringLiteral(" dans les classes ouvertes ; ") + clause +
                        QStringLiteral(". Résultat actuel : ") + en_phrase(bases.resultat) + QStringLiteral("."));
    recalculer();
    chercher();
}

void Simulateur::recalculer() {
    if (!projection) return;
    const ::projection::Simulation s = ::projection::simuler(*projection, eleves->value());
    // One pair of text and tone for each card, in the order of CARTES. An empty tone marks a plain
    // figure; classes to open turn to "alerte" as soon as there is one, and the two results take
    // their tone from their sign.
    const std::pair<QString, QString> textes[] = {
        {francs(s.gain), QString()},
        {entier(s.classes), s.classes != 0 ? QStringLiteral("alerte") : QString()},
        {francs(s.cout), QString()},
        {francs(s.resultat), _ton_du_signe(s.resultat)},
        {francs(s.mensuel), _ton_du_signe(s.mensuel)},
    };
    // The index runs over cartes and reads textes unchecked, so textes must hold at least as many
    // entries.
    for (qsizetype i = 0; i < cartes.size(); ++i) {
        widgets::CarteChiffre* c = cartes[i].second;
        c->valeur->setText(textes[i].first);
        c->teinter(textes[i].second);
    }
}

void Simulateur::chercher() {
    if (!projection) return;
    const std::optional<long long> voulu = montant(objectif->valeur());
    // Zero is treated like an empty field, as there is nothing more to earn and so no answer to
    // look for.
    if (!voulu || *voulu == 0) {
        reponse->setText(INVITE);
        return;
    }
    const std::optional<long long> n = ::projection::eleves_pour(*projection, *voulu);
    // With no answer the counter and the cards stay as they were; only the sentence changes.
    if (!n) {
        reponse->setText(
            QStringLiteral("Aucun nombre d'élèves ne suffit pour gagner ") + en_phrase(*voulu) +
            QStringLiteral(" de plus : chaque classe à ouvrir coûte plus que ce que ses élèves rapportent."));
        return;
    }
    // The simulation is run again at the number found, to tell how many classes it opens and what
    // the year's result becomes.
    const ::projection::Simulation s = ::projection::simuler(*projection, *n);
    QString texte = QStringLiteral("Pour gagner ") + en_phrase(*voulu) + QStringLiteral(" de plus par an, il faut ") +
                    entier(*n) + QStringLiteral(" élève") + (*n > 1 ? QStringLiteral("s") : QString()) +
                    QStringLiteral(" de plus");
    if (s.classes != 0) {
        texte += QStringLiteral(" et ") + entier(s.classes) + QStringLiteral(" classe") +
                 (s.classes > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" à ouvrir");
    }
    texte += QStringLiteral(" — le résultat passerait à ") + en_phrase(s.resultat) + QStringLiteral(".");
    reponse->setText(texte);
    // Moving the counter fires valueChanged, which runs recalculer, so the cards show the same
    // simulation as the sentence. If the counter already holds this number no signal is sent, and
    // the cards already match.
    eleves->setValue(static_cast<int>(*n));
}

}  // namespace ui::etablissement
