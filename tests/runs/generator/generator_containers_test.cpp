// The generator's initialisation and its nine containers: slots, creation
// values, channels, messages and allocation failures.
#include <gtest/gtest.h>

#include "core/file_units.h"
#include "core/random.h"
#include "generator_fixture.h"

namespace qx::test {
namespace {

using namespace qx::generator;
using GenContainers = GeneratorTest;

// Checks the generator's containers, which share one life cycle: an _INI call sets the number of
// slots and drops the old records, a _CREATE call fills the first free slot and returns its number
// counted from 1, and a _GET call returns the record or null. They live in the global
// generator_state(), so a test sets up its generator first. GEN_MONTECARLO_INI also derives the
// base channels that the wave and reader creations take. Log checks use new_texts() and
// new_entries(), which return what was logged since the last call, so each check consumes its
// messages.
TEST_F(GenContainers, OneGeneratorWithItsCreationValuesAndChannels) {
  EXPECT_EQ(GEN_MONTECARLO_INI(1, 46), 1);
  EXPECT_EQ(new_texts("PROGRESS"), (std::vector<std::string>{"PreProcess - Monte-Carlo Initialisierung ...",
                                                             "PreProcess - Monte-Carlo Ini ..."}));
  GeneratorState& s = generator_state();
  EXPECT_EQ(s.GENCONT.capacity(), 1);
  EXPECT_EQ(s.GENCONT.ID(1), 1);
  const GenRecord* g = GEN_GET(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->ID, 1);
  EXPECT_EQ(g->Faktor_tA_deltaMax, 0.5f);
  EXPECT_EQ(g->Faktor_Volab_Volan, 5.0f);
  EXPECT_EQ(g->GanglSpreiz_min, 2);
  EXPECT_EQ(g->MaxIteration, 100);
  for (int32_t c : {g->NCount, g->NCountProg, g->NValues, g->NParameter, g->NRegression, g->NRegressionObj,
                    g->NFunktion, g->NFunktionObj, g->NWellen, g->NPafReader, g->NQMonat, g->NQJahr,
                    g->tA_MinZeit_min, g->NSteps, g->Zschr_min})
    EXPECT_EQ(c, 0);
  EXPECT_EQ(g->Mode, 0);
  EXPECT_EQ(g->NRang, 0);
  for (int16_t n : g->I2ANZAHLRANG) EXPECT_EQ(n, 0);
  EXPECT_FALSE(g->QKritAbCheck || g->t90Check || g->t50Check || g->WriteErrorWellen);
  EXPECT_TRUE(g->OutputFile.empty() && g->Titel.empty() && g->SimStart.empty() && g->SimEnd.empty());
  // Log unit 46: listing 46, yearly series 47, wave 3 on 51, reader 2 on 250.
  EXPECT_EQ(s.list_channel, 46);
  EXPECT_EQ(s.yearly_channel, 47);
  ASSERT_EQ(WEL_INI(3), 1);
  // Wave k writes to the base plus k: with base 48, the third one gets 51. Readers count the same
  // way from 248.
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(WEL_CREATE(s.wave_base), i);
  EXPECT_EQ(WEL_GET(3)->OutputUnit, 51);
  ASSERT_EQ(PAF_INI(2), 1);
  ASSERT_EQ(PAF_CREATE(s.paf_base), 1);
  ASSERT_EQ(PAF_CREATE(s.paf_base), 2);
  EXPECT_EQ(PAF_GET(2)->ReaderChannel, 250);
}

TEST_F(GenContainers, ASecondInitialisationReplacesTheGenerators) {
  one_generator();
  // A mark on the old record: reading 0 after the second initialisation shows that the record is
  // new and not reused.
  GEN_GET(1)->NCount = 7;
  EXPECT_EQ(GEN_MONTECARLO_INI(2, 46), 1);
  ASSERT_NE(GEN_GET(2), nullptr);
  EXPECT_EQ(GEN_GET(1)->NCount, 0);
  EXPECT_EQ(GEN_GET(2)->ID, 2);
  // Count 0 succeeds with an empty container.
  EXPECT_EQ(GEN_MONTECARLO_INI(0, 46), 1);
  EXPECT_EQ(GEN_GET(1), nullptr);
  // A full container: -301 with its message.
  new_entries();
  // The generators' own creation reports a full container with a negative code, whereas the other
  // containers return 0.
  EXPECT_EQ(GEN_CREATE(), GEN_RC_NO_SLOT);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("Kein Objekt mehr zur Verfügung <GEN_CREATE>")});
}

TEST_F(GenContainers, CreationTakesTheFirstFreeSlotUntilTheContainerIsFull) {
  one_generator();
  new_entries();
  ASSERT_EQ(PAR_INI(3), 1);
  EXPECT_EQ(PAR_CREATE(), 1);
  EXPECT_EQ(PAR_CREATE(), 2);
  EXPECT_EQ(PAR_CREATE(), 3);
  EXPECT_EQ(PAR_CREATE(), 0);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("Kein Objekt mehr zur Verfügung <PAR_CREATE>")});
  ASSERT_EQ(REG_INI(2), 1);
  EXPECT_EQ(REG_CREATE(), 1);
  EXPECT_EQ(REG_CREATE(), 2);
  EXPECT_EQ(REG_CREATE(), 0);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{w("Kein Objekt mehr zur Verfügung <REG_CREATE>")});
  // A second initialisation drops every record: the next one is 1 again.
  ASSERT_EQ(REG_INI(2), 1);
  EXPECT_EQ(REG_GET(1), nullptr);
  EXPECT_EQ(REG_CREATE(), 1);
  // Initialised with 0 slots (or a negative count), every create fails.
  ASSERT_EQ(QMON_INI(-4), 1);
  // The second count sizes the container of the function objects, so this one call empties both
  // FKT and FKTOBJ.
  ASSERT_EQ(FKT_INI(0, 0), 1);
  ASSERT_EQ(WEL_INI(0), 1);
  ASSERT_EQ(PAF_INI(0), 1);
  ASSERT_EQ(REGOBJ_INI(0), 1);
  EXPECT_EQ(QMON_CREATE(), 0);
  EXPECT_EQ(FKT_CREATE(), 0);
  EXPECT_EQ(FKTOBJ_CREATE(1, 1), 0);
  EXPECT_EQ(WEL_CREATE(48), 0);
  EXPECT_EQ(PAF_CREATE(248), 0);
  EXPECT_EQ(REGOBJ_CREATE(1, 1), 0);
  const std::vector<std::string> e = new_texts("ERROR");
  // Each failed creation logs exactly one message, in call order, so entry i belongs to names[i].
  // The size is asserted because the loop below would otherwise read past the end.
  ASSERT_EQ(e.size(), 6u);
  const char* names[] = {"QMON", "FKT", "FKTOBJ", "WEL", "PAF", "REGOBJ"};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(e[i], w("Kein Objekt mehr zur Verfügung <") + names[i] + "_CREATE>");
}

TEST_F(GenContainers, RecordsStartWithTheirCreationValues) {
  one_generator();
  // One regression with room for two pieces: the second count sizes the REGOBJ container.
  ASSERT_EQ(REG_INI(1, 2), 1);
  ASSERT_EQ(REG_CREATE(), 1);
  EXPECT_EQ(REG_GET(1)->NOBJ, 0);
  EXPECT_EQ(REG_GET(1)->Wert, 0.0);
  // The result is the slot, not the second argument: piece 2 of regression 1 is created first and
  // so lands in slot 1, with ObjNr 2.
  ASSERT_EQ(REGOBJ_CREATE(1, 2), 1);
  const RegObjRecord* o = REGOBJ_GET(1);
  // -9999.999 in single precision, widened.
  for (double v : {o->Regression_Steigung, o->Regression_Achsenabschnitt, o->Residuen_Mittel, o->Residuen_StdAbw,
                   o->Residuen_Schiefe, o->XWert_von, o->XWert_bis})
    EXPECT_EQ(v, -9999.9990234375);
  EXPECT_EQ(o->RegNr, 1);
  EXPECT_EQ(o->ObjNr, 2);
  EXPECT_EQ(o->ID, 1);

  ASSERT_EQ(FKT_INI(1, 1), 1);
  ASSERT_EQ(FKT_CREATE(), 1);
  const FktRecord* f = FKT_GET(1);
  EXPECT_EQ(f->StdAbwProz, 25.0f);
  EXPECT_EQ(f->MittelProz, 50.0f);
  EXPECT_EQ(f->ObjID + f->ObjID_oben + f->ObjID_unten + f->Berechnungsart, 0);
  ASSERT_EQ(FKTOBJ_CREATE(1, 3), 1);
  EXPECT_EQ(FKTOBJ_GET(1)->FktNr, 1);
  EXPECT_EQ(FKTOBJ_GET(1)->ObjNr, 3);
  EXPECT_EQ(FKTOBJ_GET(1)->NStz, 0);

  ASSERT_EQ(PAR_INI(1), 1);
  ASSERT_EQ(PAR_CREATE(), 1);
  const ParRecord* p = PAR_GET(1);
  // 0.001 in single precision, widened; a comparison with the double 0.001 would fail.
  EXPECT_EQ(p->MaxGrenzwert, 0.0010000000474974513);
  EXPECT_EQ(p->Multiplikator, 1.0);
  EXPECT_EQ(p->StdAbw, 1.0);
  EXPECT_EQ(p->XALPHA, -9999.9990234375);
  EXPECT_EQ(p->R8ANTEIL[1], 1.0);
  EXPECT_EQ(p->NMarkov, 1);
  EXPECT_EQ(p->Berechnungsart, 1);
  EXPECT_EQ(p->VerteilungID, 1);

  ASSERT_EQ(PAF_INI(2), 1);
  ASSERT_EQ(PAF_CREATE(1202), 1);
  ASSERT_EQ(PAF_CREATE(1202), 2);
  EXPECT_EQ(PAF_GET(1)->ReaderChannel, 1203);
  EXPECT_EQ(PAF_GET(2)->ReaderChannel, 1204);
  // The column list has its nine entries from creation on, before any header is read.
  EXPECT_EQ(PAF_GET(1)->PTRPARA.size(), 9u);
  EXPECT_FALSE(PAF_GET(1)->Aktiv);

  ASSERT_EQ(WEL_INI(1), 1);
  ASSERT_EQ(WEL_CREATE(48), 1);
  // A wave starts active, whereas a reader stays inactive until it is switched on.
  EXPECT_TRUE(WEL_GET(1)->Aktiv);
  EXPECT_EQ(WEL_GET(1)->NScheitel, 1);

  ASSERT_EQ(QMON_INI(1), 1);
  ASSERT_EQ(QMON_CREATE(), 1);
  EXPECT_TRUE(QMON_GET(1)->IsFirst);
  EXPECT_EQ(QMON_CHECKID(1), 1);
  // Valid numbers run from 1 to the slot count, here 1, so both neighbours are refused.
  EXPECT_EQ(QMON_CHECKID(0), GEN_RC_INVALID);
  EXPECT_EQ(QMON_CHECKID(2), GEN_RC_INVALID);
}

TEST_F(GenContainers, ASecondReaderInitialisationClosesTheEarlierFiles) {
  one_generator();
  ASSERT_EQ(PAF_INI(1), 1);
  ASSERT_EQ(PAF_CREATE(248), 1);
  // Reader 1 on base 248 stands on channel 249. gen_channel_unit() turns the channel into the unit
  // that the file is opened on, so the test must use it too.
  const int32_t unit = gen_channel_unit(249);
  dir_.write("p.txt", "*SCE1ZU A\n");
  ASSERT_EQ(FILE_OPEN_TEXT(unit, dir_.file("p.txt"), 1), 1);
  // The new initialisation drops the record that knew the channel. If it did not close the unit as
  // well, the file would stay connected with no reader left to close it.
  ASSERT_EQ(PAF_INI(1), 1);
  EXPECT_FALSE(unit_is_connected(unit));
  // A wave's creation closes whatever stands on its channel.
  ASSERT_EQ(FILE_OPEN_TEXT(gen_channel_unit(49), dir_.file("p.txt"), 1), 1);
  ASSERT_EQ(WEL_INI(1), 1);
  ASSERT_EQ(WEL_CREATE(48), 1);
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(49)));
}

TEST_F(GenContainers, AFailedAllocationLeavesNoSlotsAndCleanCreateFailures) {
  one_generator();
  new_entries();
  // The argument is the number of allocations that still succeed before one fails: 0 hits the next
  // one, 1 the one after. The failure is used up once it has struck, so QMON_INI further down
  // succeeds without a reset.
  gen_fail_allocations(0);
  EXPECT_EQ(PAR_INI(3), GEN_RC_ALLOC);
  // The capacity falls back to 0, so later calls meet an ordinary full container: creation returns
  // 0 with its message and PAR_GET gives null.
  EXPECT_EQ(generator_state().PARCONT.capacity(), 0);
  EXPECT_EQ(PAR_CREATE(), 0);
  EXPECT_EQ(PAR_GET(1), nullptr);
  EXPECT_EQ(new_texts("ERROR"), (std::vector<std::string>{"Fehler beim Allokieren der Containier <PAR_INI>",
                                                          w("Kein Objekt mehr zur Verfügung <PAR_CREATE>")}));
  // A count above 100 000 fails the same way, without trying.
  EXPECT_EQ(PAR_INI(200000), GEN_RC_ALLOC);
  EXPECT_EQ(generator_state().PARCONT.capacity(), 0);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Fehler beim Allokieren der Containier <PAR_INI>"});
  // A record that cannot be allocated: its slot stays taken.
  ASSERT_EQ(QMON_INI(2), 1);
  gen_fail_allocations(0);
  EXPECT_EQ(QMON_CREATE(), 0);
  // The slot has its ID although its record is null, so a used slot does not prove that there is a
  // record; the pointer has to be checked.
  EXPECT_EQ(generator_state().QMONCONT.ID(1), 1);
  EXPECT_EQ(QMON_GET(1), nullptr);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Fehler beim Allokieren des Pointers <QMON_CREATE>"});
  // The column list of a reader.
  ASSERT_EQ(PAF_INI(1), 1);
  // Lets the reader's record through and fails the column list, which has a message of its own.
  gen_fail_allocations(1);
  EXPECT_EQ(PAF_CREATE(248), 0);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"Fehler beim Allokieren des SubPointers <PAF_CREATE>"});
  // The generators' container and a generator record.
  gen_fail_allocations(0);
  // Both failures come back as 0 here, unlike the GEN_RC_ALLOC of PAR_INI; only the log tells
  // whether the container or the record was missing.
  EXPECT_EQ(GEN_MONTECARLO_INI(1, 46), 0);
  EXPECT_EQ(generator_state().GENCONT.capacity(), 0);
  // The container is allocated this time and the generator record in it fails.
  gen_fail_allocations(1);
  EXPECT_EQ(GEN_MONTECARLO_INI(1, 46), 0);
  EXPECT_EQ(GEN_GET(1), nullptr);
  const std::vector<std::string> e = new_texts("ERROR");
  EXPECT_EQ(e, (std::vector<std::string>{"Fehler beim Allokieren der Containier <GEN_INI>",
                                         "Fehler beim Allokieren des Pointers <GEN_CREATE>"}));
}

TEST_F(GenContainers, ATestSeedFixesTheRandomSequence) {
  // Must be set before the generator is initialised, because the initialisation starts the random
  // sequence. The second one starts it again from the same pair, so its first number equals a;
  // without the restart it would be the next number of the sequence.
  gen_set_test_seed(std::pair<int64_t, int64_t>{11, 22});
  one_generator();
  const float a = RAND_UNIFORM();
  one_generator();
  EXPECT_EQ(RAND_UNIFORM(), a);
}

}  // namespace
}  // namespace qx::test
