/*
 * Holds the program's own definition of every table, its fields and index tags, written as compact
 * text rows, and turns them once into engine::TableDefinition values that callers look up by name.
 * tableRows lists tables with fields of their own; borrowedRows lists tables that copy another
 * table's fields but keep tags of their own, and buildAll resolves them after the plain rows so
 * each source is already built. toTags maps each tag row's single flag and its condition onto a
 * TagDefinition. allTableDefinitions caches the result in a function-local static, and
 * findTableDefinition and isWorkTable pass every name through normalName, so case and a .DBF
 * ending do not matter.
 */
#include "db/table_definitions.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/text.h"

namespace vantrel::db {
namespace {

using engine::FieldDefinition;
using engine::TableDefinition;
using engine::TagDefinition;

// One flag per tag row, so a tag can be case-insensitive or descending but never both; toTags
// turns it into the two booleans of engine::TagDefinition, and kPlain sets neither. In the rows
// below kDescending appears only on the COC tag, and kCaseInsensitive only on the USERS NAME and
// ZIPCODE CITY tags.
enum TagFlag { kPlain, kCaseInsensitive, kDescending };

// One index tag as written in the rows below. Rows are brace-initialised with two to four values
// and the default member values fill the rest, so a row of just a name and a key is a plain tag
// with an empty condition string.
struct TagRow {
  const char* name;
  // Passed unchanged into TagDefinition::expression; nothing here parses it. The rows join key
  // parts with ';' in some tables and '+' in others, and use UPPER() and DTOS(), so whatever reads
  // the expression has to accept every one of these forms.
  const char* key;
  // Stays kPlain for each row that gives only a name and a key, which is most of them.
  TagFlag flag = kPlain;
  const char* condition = "";  // only records it accepts are in the tag
};

// The condition shared by the nine OPEN_ tags of HAWB, so each of them holds only orders whose
// SIGN_DATE is empty; changing this text changes all nine at once. No other row sets a condition.
constexpr const char* kOpenOrder = "EMPTY(SIGN_DATE)";

// One table with fields of its own. The name must stay upper case and without .DBF, because
// findTableDefinition compares it exactly against what normalName makes of the requested name; a
// row named Hawb would never be found.
struct TableRow {
  const char* name;
  const char* fields;  // field-definition text, see engine::parseFieldDefinitions
  // Empty braces give a table with no tags at all, as for HAWBBACH, QBOOKARD, DATATEMP, DIALDATCOC
  // and VANTREL_SCHEDULE.
  std::vector<TagRow> tags;
};

// clang-format off
const std::vector<TableRow>& tableRows() {
  // Built on the first call only, as a function-local static, and returned by reference
  // afterwards. Each field entry reads as a name, an xBase type letter (C, N, D or L), a width for
  // C and N, and for N the decimals after a comma; entries are separated by semicolons. Field
  // order here is the order of the rebuilt table: the update test expects a converted table's
  // field names in exactly this order. HAWB and CUSTOMER also supply the fields of the borrowed
  // tables further down.
  static const std::vector<TableRow> rows = {
    // The single company settings record
    {"COMPANY", "Link C1; Account C8; Air_Accnt C12; Air_Iata C13; Air_Tax N4,2; BACKUPDIR C50; Co_City C20;"
         "Co_Dim N4,0; Co_DimI N4,0; Co_Pa C12; Co_Fax C35; Co_Phone C35; Co_State C20; Co_Street C30;"
         "Co_Name C30; Counter N5,0; Desc_Pu C20; Desc_Del C20; Desc_Misc C20; Desc_Mis2 C20;"
         "Desc_Mis3 C20; Desc_Mis4 C20; End_Ord C10; End_Cust C8; End_Date D; End_Rep C3; Fuel_SChg N5,2;"
         "Fuel_SCon C1; FaxFlags C10; Fax_Count N4,0; HCounter N10,0; Id C40; Inv_Num N10,0; LastUpd C6;"
         "Last_bkup D; Rate_Sheet C60; SMTP_HOST C40; SMTP_PORT C3; SMTP_PWD C40; SMTP_REPLY C40;"
         "SMTP_UN C40; Start_Ord C10; Start_Cust C8; Start_Date D; Start_Rep C3; TCUST C8; TDATE D;"
         "TMISC C40; Val_Rate N5,2; WBPageLn N4,1; WBPtrName C40",
     {{"CO_NAME", "CO_NAME"}, {"LINK", "LINK"}}},
    // Users with password, level and satellite office
    {"USERS", "Name C8; Pw C10; Level N1,0; Sat C8; Logged_On L",
     {{"NAME", "NAME", kCaseInsensitive}}},
    // Code lookup table: `Type` selects the list
    {"LOOKUP", "Type C1; Value C10; Meaning C50; Link C1; Amount N10,2",
     {{"TYPE", "TYPE;VALUE"}, {"VALUE", "VALUE"}}},
    // Rate types
    {"RATES", "DESC C25; COMMENTS C40; MIN N6,2; RATE N10,4; RBASED_ON C2",
     {{"DESC", "DESC"}}},
    // Report catalog
    {"REPORTS", "Title C40; File C64; Type C1; Dialog C8",
     {{"TITLE", "TITLE"}, {"FILE", "FILE"}}},
    // Customers with their addresses, defaults and zone rate tables
    {"CUSTOMER", "Cust_Num C8; Name C60; Attention C60; Address C60; Address2 C60; Bill_Name C60; Bill_Other C60;"
         "Bill_Str C60; Bill_City C60; Bill_State C2; Bill_ZIP C10; Bill_Ctry C3; Country C3;"
         "City_St C60; Comment C60; Commodity C60; Code C3; Cust_pwd C10; Cust_Bal N12,2; Dflt_Agent C5;"
         "Ein C20; Email C100; Fax C25; Flatrate L; FuelChRate N5,2; Inactive L; Link C1; Phone C35;"
         "Remark_1 C60; Remark_2 C60; Remark_3 C60; Remark_4 C60; Remark_5 C60; Remark_6 C60;"
         "RemarkCode C60; Sat C8; State C2; Special_1 C60; Special_2 C60; Special_3 C60; Special_4 C60;"
         "Special_5 C60; Special_6 C60; T_Same_Min N6,2; T_Same_Z_1 N10,4; T_Same_Z_2 N10,4;"
         "T_Same_Z_3 N10,4; T_Same_Z_4 N10,4; T_Same_Z_5 N10,4; T_Same_Z_6 N10,4; T_Same_Z_7 N10,4;"
         "T_Same_Z_8 N10,4; T_Next_Min N6,2; T_Next_Z_1 N10,4; T_Next_Z_2 N10,4; T_Next_Z_3 N10,4;"
         "T_Next_Z_4 N10,4; T_Next_Z_5 N10,4; T_Next_Z_6 N10,4; T_Next_Z_7 N10,4; T_Next_Z_8 N10,4;"
         "T_2Day_Min N6,2; T_2Day_Z_1 N10,4; T_2Day_Z_2 N10,4; T_2Day_Z_3 N10,4; T_2Day_Z_4 N10,4;"
         "T_2Day_Z_5 N10,4; T_2Day_Z_6 N10,4; T_2Day_Z_7 N10,4; T_2Day_Z_8 N10,4; T_3Day_Min N6,2;"
         "T_3Day_Z_1 N10,4; T_3Day_Z_2 N10,4; T_3Day_Z_3 N10,4; T_3Day_Z_4 N10,4; T_3Day_Z_5 N10,4;"
         "T_3Day_Z_6 N10,4; T_3Day_Z_7 N10,4; T_3Day_Z_8 N10,4; T_Deff_Min N6,2; T_Deff_Z_1 N10,4;"
         "T_Deff_Z_2 N10,4; T_Deff_Z_3 N10,4; T_Deff_Z_4 N10,4; T_Deff_Z_5 N10,4; T_Deff_Z_6 N10,4;"
         "T_Deff_Z_7 N10,4; T_Deff_Z_8 N10,4; T_Othr_Min N6,2; T_Othr_Z_1 N10,4; T_Othr_Z_2 N10,4;"
         "T_Othr_Z_3 N10,4; T_Othr_Z_4 N10,4; T_Othr_Z_5 N10,4; T_Othr_Z_6 N10,4; T_Othr_Z_7 N10,4;"
         "T_Othr_Z_8 N10,4; T_FTL_Min N6,2; T_FTL_Z_1 N10,4; T_FTL_Z_2 N10,4; T_FTL_Z_3 N10,4;"
         "T_FTL_Z_4 N10,4; T_FTL_Z_5 N10,4; T_FTL_Z_6 N10,4; T_FTL_Z_7 N10,4; T_FTL_Z_8 N10,4;"
         "T_LBL_Z_1 C1; T_LBL_Z_2 C1; T_LBL_Z_3 C1; T_LBL_Z_4 C1; T_LBL_Z_5 C1; T_LBL_Z_6 C1;"
         "T_LBL_Z_7 C1; T_LBL_Z_8 C1; T_ZIP_Z_1 N6,0; T_ZIP_Z_2 N6,0; T_ZIP_Z_3 N6,0; T_ZIP_Z_4 N6,0;"
         "T_ZIP_Z_5 N6,0; T_ZIP_Z_6 N6,0; T_ZIP_Z_7 N6,0; T_ZIP_Z_8 N6,0; TERMS C20; Validation C20;"
         "SMS_NUM C50; Website C40; ZIP C10",
     {{"CUST_NUM", "CUST_NUM"}, {"NAME", "UPPER(NAME)"}, {"PHONE", "PHONE"}}},
    // Ship-to addresses of customers
    {"SHIPTO", "Cust_Num C8; Ship2_Co C60; Ship2_Name C60; Ship2_Addr C60; Ship2_Oth C60; Ship2_Str C60;"
         "Ship2_City C60; Ship2_St C2; Ship2_Zip C10; Ship2_Cnty C3; Ship2_Phon C35; Ship2_Note C60",
     {{"CUST_NUM", "CUST_NUM;SHIP2_CO"}}},
    // Agents and drivers, one record per agent code `AIRPORT`
    {"AGENTS", "AirPort C8; Attention C35; Address C35; Air_Code C3; Carr_type C6; City_St C35; Country C3;"
         "Comment C50; Comment2 C50; Comment3 C50; Comment4 C50; Comment5 C50; Driv_pay N3,0;"
         "Driv_ptype C1; Email C60; Fax C25; Freightno C13; Group C1; Inactive L; Ins_exp D;"
         "Ins_exp_dt D; Name C35; Password C15; Phone C35; Phone_3 C35; Phone_4 C35; State C2;"
         "SMS_NUM C50; Website C40; TSA L; ZIP C10",
     {{"AIRPORT", "AIRPORT"}, {"NAME", "NAME"}}},
    // Orders (house waybills), one record per order number
    {"HAWB", "Order_Num C10; Order_Date D; Cust_Num C8; Inv_NumC C10; Inv_Date D; Airline C20; Air_Consol C1;"
         "Air_Serv C20; Air_AwbNum C30; Air_Comput L; Air_Charge N8,2; Air_Aud C1; Air_ChkNum C5;"
         "Air_DatePd D; Air_Rate N6,2; Air_Truck C35; Air_TrNum C8; Air_More L; Airline2 C3;"
         "Air2_FltNo C30; Air2_Serv C3; Air2_Cons C2; Air2_AwbN C13; Air2_Truck C35; Air2_Rate N6,2;"
         "Air2_Charg N8,2; Air2_Aud C1; Airline3 C3; Air3_FltNo C30; Air3_Serv C3; Air3_Cons C2;"
         "Air3_AwbN C13; Air3_Truck C35; Air3_Rate N6,2; Air3_Charg N8,2; Air3_Aud C1; Air4_Truck C35;"
         "Air4_AwbN C13; Air4_Serv C3; Air4_Rate N6,2; Air4_Charg N8,2; Air4_Aud C1; Air5_Truck C35;"
         "Air5_AwbN C13; Air5_Serv C3; Air5_Rate N6,2; Air5_Charg N8,2; Air5_Aud C1; Billing C1;"
         "Bill_Name C60; Bill_Oth C60; Bill_Str C60; Bill_City C60; Bill_State C2; Bill_ZIP C10;"
         "Bill_Ctry C3; Call_By C12; Carr_type C6; Ccn C3; Ccn_Aud C1; Ccn_Prct N2,0; Ccn_Amt N8,2;"
         "Crg_Weight N11,2; Cnf_Pieces N5,0; Cnf_Type C10; Cnf_Weight N11,1; Cnf_Unit C2; Contents C200;"
         "Cod_Amount N11,2; Cod_Fee N8,2; Co_Truck C15; CubicMeter N6,2; Date_Stamp D; Da_Num C8;"
         "Da_Name C35; Da_Phone C35; Da_Ch_Quot N10,2; Da_Charge N8,2; Da_Aud C1; Da_Faxed C1;"
         "Da_ChkNum C5; Da_DatePd D; Da_Pro C30; Driver C15; Driver_Hrs N6,2; Del_Driver C15; Dest C15;"
         "Dec_Value N10,2; Del_Date D; Del_OnBy C8; Del_Time C12; Del_Name C60; Del_Other C60;"
         "Del_Street C60; Del_City C60; Del_State C2; Del_ZIP C10; Del_Ctry C25; Del_Contac C25;"
         "Del_Tele C18; Del_Show C30; Del_Booth C60; Dim_Weight N11,1; Dim_CuInch N11,1; Dim_CuFt N11,1;"
         "Dim_CuM N11,1; Dim_Factor N4,0; Dim_1 C12; Dim_2 C12; Dim_3 C12; Dim_4 C12; Dim_5 C12;"
         "Dim_6 C12; Desc_Pu C20; Desc_Del C20; Desc_Misc C20; Desc_Mis2 C20; Desc_Mis3 C20;"
         "Desc_Mis4 C20; EDI_POS L; Exported L; FlightNo C30; Freightno C13; Hide_bill2 L;"
         "Image_name C60; Image_Sent L; Internatl L; In_Out_Bnd C1; Inv_Amt N13,2; Inv_Amt_Pd N10,2;"
         "Inv_pd_d D; Inv_pd_ref C25; Link C1; Miles N6,0; Mop C1; Notetext C750; Origin C15; Po_Num C35;"
         "Pickup_By C12; Pik_Date D; Pik_OnBy C8; Pik_Time C12; Pik_Name C60; Pik_Street C60;"
         "Pik_Other C60; Pik_City C60; Pik_State C2; Pik_ZIP C10; Pik_Ctry C25; Pik_Contac C25;"
         "Pik_Email C60; Pik_Tele C18; Pik_Show C30; Pik_Booth C40; Profit N12,2; Pua_Num C8;"
         "Pua_Name C35; Pua_Phone C35; Pua_Charge N8,2; Pua_Aud C1; Pua_ChkNum C5; Pua_DatePd D;"
         "Pua_Pro C30; Preprinted L; ReleaseDD D; RMA L; Rate_Af N10,4; Rate_Pu N8,2; Rate_Del N8,2;"
         "Rate_Val N8,2; Rate_Misc N8,2; Rate_Mis2 N8,2; Rate_Mis3 N8,2; Rate_Mis4 N8,2; Sat C8;"
         "SEND_EMAIL C8; Special_In C200; Scale_Af C5; Scale_Pu C3; Scale_Del C3; Scale_Val C3;"
         "Scale_Misc C3; Scale_Mis2 C3; Scale_Mis3 C3; Scale_Mis4 C3; RDesc_Af C25; RBASED_ON C2;"
         "Runit_Af N5,0; RType_Af C1; RType_Pu C1; RType_Del C1; RType_Val C1; RType_Misc C1;"
         "RType_Mis2 C1; RType_Mis3 C1; RType_Mis4 C1; RNote_Af C50; Sign_By C20; Sign_Date D;"
         "Sign_Time C8; Ship_Cost N10,2; Status C2; Status_Dt D; Serv_Requ C1; Trans_From C14;"
         "Trans_ChrF N8,2; TransF_Aud C1; Trans_To C14; Trans_Chrg N8,2; Tra_ChkNum C5; Tra_DatePd D;"
         "TransT_Aud C1; USER_ADD C8; USER_EDIT C8; WRate_Af N12,2; WRate_Pu N12,2; WRate_Del N12,2;"
         "WRate_Val N12,2; WRate_Misc N12,2; WRate_Mis2 N12,2; WRate_Mis3 N12,2; WRate_Mis4 N12,2",
     {{"ORDER_NUM", "ORDER_NUM"}, {"AIR_AWBNUM", "AIR_AWBNUM"}, {"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"}, {"INV_NUMC", "INV_NUMC;CUST_NUM"}, {"CCN", "CCN;CUST_NUM"}, {"STATUS", "STATUS;DTOS(PIK_DATE)"}, {"ORDER_DATE", "DTOS(ORDER_DATE);CUST_NUM"}, {"INV_DATE", "DTOS(INV_DATE);INV_NUMC"}, {"DA_NUM", "DA_NUM"}, {"PUA_NUM", "PUA_NUM"}, {"DEL_NAME", "DEL_NAME"}, {"DEL_CITY", "UPPER(DEL_CITY)"}, {"LINK", "LINK"}, {"PIK_ZIP", "PIK_ZIP"}, {"DEL_ZIP", "DEL_ZIP"},
      // The dispatch board's orders: only those without a sign date, in each of its sort orders.
      {"OPEN_ORDER", "ORDER_NUM", kPlain, kOpenOrder}, {"OPEN_ODATE", "DTOS(ORDER_DATE);CUST_NUM", kPlain, kOpenOrder}, {"OPEN_CUST", "CUST_NUM;DTOS(ORDER_DATE)", kPlain, kOpenOrder}, {"OPEN_STAT", "STATUS;DTOS(PIK_DATE)", kPlain, kOpenOrder}, {"OPEN_DCITY", "UPPER(DEL_CITY)", kPlain, kOpenOrder}, {"OPEN_PUA", "PUA_NUM", kPlain, kOpenOrder}, {"OPEN_DA", "DA_NUM", kPlain, kOpenOrder}, {"OPEN_PZIP", "PIK_ZIP", kPlain, kOpenOrder}, {"OPEN_DZIP", "DEL_ZIP", kPlain, kOpenOrder}}},
    // Notes of an order, one record per note code
    {"NOTES", "Order_Num C10; Code C1; Comment C750",
     {{"ORDER_NUM", "ORDER_NUM;CODE"}}},
    // Dimension lines of an order: pieces, length, width, height, weight, total
    {"DIMS", "Order_Num C10; Pcs N3,0; Length N3,0; Width N3,0; Height N3,0; Weight N10,2; Total N12,0",
     {{"ORDER_NUM", "ORDER_NUM"}}},
    // International (export) data of an order, up to four export lines
    {"INTERNAT", "Order_Num C10; Del_Cntry C25; Eccn C12; Exp_Lic C12; ExD_DF C1; ExD_Sched C40; ExD_Desc C40;"
         "ExD_Check C3; ExD_Qty C10; ExD_Kilo N9,0; ExD_Val N9,0; ExD_DF2 C1; ExD_Sched2 C40;"
         "ExD_Desc2 C40; ExD_Check2 C3; ExD_Qty2 C10; ExD_Kilo2 N9,0; ExD_Val2 N9,0; ExD_DF3 C1;"
         "ExD_Sched3 C40; ExD_Desc3 C40; ExD_Check3 C3; ExD_Qty3 C10; ExD_Kilo3 N9,0; ExD_Val3 N9,0;"
         "ExD_DF4 C1; ExD_Sched4 C40; ExD_Desc4 C40; ExD_Check4 C3; ExD_Qty4 C10; ExD_Kilo4 N9,0;"
         "ExD_Val4 N9,0; Ein_Num C20; Ins_Val N9,0; Ndr L; PtOfOrig C10",
     {{"ORDER_NUM", "ORDER_NUM"}}},
    // Purchase order lines of an order
    {"PO_DTL", "ORDER_NUM C10; PO_NUM C20; DEPT_NUM C20; PIECES N5,0; CTN_COUNT N5,0; WEIGHT N6,0",
     {{"ORDER_NUM", "ORDER_NUM"}, {"PO_NUM", "PO_NUM"}}},
    // RMA numbers of an order
    {"RMA", "Order_Num C10; Rma_Num C50; Pieces N5,0",
     {{"ORDER_NUM", "ORDER_NUM"}, {"RMA_NUM", "RMA_NUM"}}},
    // Chain-of-custody stamps: one record per status stamp of an order
    {"COC", "Order_Num C12; Stamp_Date D; Stamp_Time C10; Stat_Code C2; Comment C60",
     {{"ORDER_NUM", "ORDER_NUM; DTOS(STAMP_DATE)", kDescending}}},
    // Agent charge audit lines per order: pickup, delivery, transfer-from and transfer-to agents
    {"AGTAUDIT", "Order_Num C10; Air_AwbNum C20; Pua_Num C5; Pua_Aud C2; Puaad2 C2; Pua_Charge N8,2;"
         "Pua_Charg2 N8,2; Da_Num C5; Da_Aud C2; Daad2 C2; Da_Charge N8,2; Da_Charg2 N8,2;"
         "Trans_From C14; TransF_Aud C2; TransFAd2 C2; Trans_Chrf N8,2; Trans_Crf2 N8,2; Trans_To C14;"
         "TransT_Aud C2; TransTAd2 C2; Trans_Chrg N8,2; Trans_Crg2 N8,2",
     {{"DA_NUM", "DA_NUM+ORDER_NUM"}, {"TRANS_FROM", "TRANS_FROM+ORDER_NUM"}, {"TRANS_TO", "TRANS_TO+ORDER_NUM"}, {"PUA_NUM", "PUA_NUM+ORDER_NUM"}}},
    // Master waybills
    {"MASTERWB", "Air_AwbNum C30; Contnr_Num C30; CHoldrName C30; CHoldrStrt C30; CHoldrCity C20; CHoldrPhon C35;"
         "CHoldrFax C35; CLoadrName C30; CLoadrStrt C30; CLoadrCity C30; CLoadrPhon C25; CLoadrFax C25;"
         "Dest C15; EDI_TRL_NO C25; EDI_CTRL_N C25; EDI_UNQ_SL C25; EstDdArrv D; EstTimArrv C8;"
         "EstDdDept D; EstTimDept C8; IT_Number C30; MastWbDate D; MastWB_Aud C1; Origin C15;"
         "PortArrivl C20; PortDeptur C20; Posted L; SpclDirect C160; Status C2; Ttl_Chgs N12,2;"
         "VesselName C30",
     {{"AIR_AWBNUM", "AIR_AWBNUM"}, {"MASTWBDATE", "DTOS(MASTWBDATE);AIR_AWBNUM"}, {"CONTNR_NUM", "CONTNR_NUM"}, {"VESSELNAME", "VESSELNAME"}}},
    // Orders consolidated under a master waybill
    {"MSTDTLWB", "Air_AwbNum C30; Chg_Weight N6,0; Charges N12,2; Order_Num C10; Weight N6,0; Dest C15;"
         "Pieces N5,0",
     {{"AIR_AWBNUM", "AIR_AWBNUM;ORDER_NUM"}, {"ORDER_NUM", "ORDER_NUM"}}},
    // Orders keyed in batch mode before they become orders
    {"HAWBBACH", "Bill_Name C60; Bill_Oth C60; Bill_Str C60; Bill_City C60; Bill_State C2; Bill_ZIP C10;"
         "Bill_Ctry C3; Cust_Num C8; Del_Date D; Del_OnBy C8; Del_Time C12; Del_Num C8; Del_Name C60;"
         "Del_Other C60; Del_Street C60; Del_City C60; Del_State C2; Del_ZIP C10; Del_Ctry C3;"
         "Del_Contac C25; Del_Tele C18; Del_Show C30; Del_Booth C40; Driver C15; Del_Driver C15;"
         "Initial C2; Inv_Amt N10,2; Notetext C750; Order_Num C10; Order_Date D; Pickup_By C12;"
         "Pik_Date D; Pik_OnBy C8; Pik_Time C12; Pik_Num C8; Pik_Name C60; Pik_Street C60; Pik_Other C60;"
         "Pik_City C60; Pik_State C2; Pik_ZIP C10; Pik_Ctry C25; Pik_Contac C25; Pik_Tele C18;"
         "Pik_Show C30; Pik_Booth C40; Rate_Af N10,4; Sign_By C20; Sign_Date D; Sign_Time C8; Status C2;"
         "WRate_Af N9,2",
     {}},
    // Web orders waiting for import
    {"HAWBIMPO", "Order_Num C10; Order_Date D; AGENT_POD L; Bill_Name C60; Bill_Oth C60; Bill_Str C60;"
         "Bill_City C60; Bill_State C2; Bill_ZIP C10; Bill_Ctry C3; Bill_Cont C18; Bill_Tele C18;"
         "CUST_NUM C8; Cnf_Pieces N5,0; Cnf_Weight N6,0; Cnf_Unit C2; Contents C200; Cod_Amount N8,2;"
         "DA_Charge N8,2; Del_Date D; Del_OnBy C8; Del_Time C12; Del_Name C60; Del_Other C60;"
         "Del_Street C60; Del_City C60; Del_State C2; Del_ZIP C10; Del_Ctry C3; Del_Contac C25;"
         "Del_Tele C18; Del_Show C30; Del_Booth C40; Dec_Value N10,2; Dim_11 C3; Dim_12 C3; Dim_13 C3;"
         "Dim_14 C3; Dim_21 C3; Dim_22 C3; Dim_23 C3; Dim_24 C3; Dim_31 C3; Dim_32 C3; Dim_33 C3;"
         "Dim_34 C3; Dim_41 C3; Dim_42 C3; Dim_43 C3; Dim_44 C3; Dim_51 C3; Dim_52 C3; Dim_53 C3;"
         "Dim_54 C3; Dim_61 C3; Dim_62 C3; Dim_63 C3; Dim_64 C3; Exported L; MOP C1; Notetext C750;"
         "Po_Num C35; Pik_Date D; Pik_OnBy C8; Pik_Time C12; Pik_Name C60; Pik_Street C60; Pik_Other C60;"
         "Pik_City C60; Pik_State C2; Pik_ZIP C10; Pik_Ctry C25; Pik_Contac C25; Pik_Tele C18;"
         "Pik_Show C30; Pik_Booth C40; Quote_only L; Sign_By C20; Sign_Date D; Sign_Time C8;"
         "Special_In C200; Status C2; Serv_Requ C1; WRate_Af N9,2",
     {{"ORDER_NUM", "ORDER_NUM"}, {"PIK_DATE", "CUST_NUM+DTOS(PIK_DATE)"}}},
    // Warehouse parts with quantities
    {"PARTS", "Cust_Num C8; Descript C50; Enter_Date D; Inactive L; Part_Num C15; Qty_In N10,0; Qty_Out N10,0;"
         "Qty_OnHand N8,0; SKU C20; Unit C20; GUID C25",
     {{"PART_NUM", "PART_NUM"}, {"CUST_NUM", "CUST_NUM"}, {"GUID", "GUID"}}},
    // Warehouse part movements in and out, with location
    {"PARTSDTL", "Order_Num C50; Date_InOut D; Part_Num C15; Qty_Rcvd N8,0; Qty_Shpd N8,0; Site C15; Aisle C10;"
         "Row C10; Bin_Num C10; Procesd_By C8; PDtl_GUID C25",
     {{"ORDER_NUM", "ORDER_NUM"}, {"PART_NUM", "PART_NUM + DTOS(DATE_INOUT)"}, {"PART_NUM2", "PART_NUM + SITE + AISLE + ROW + BIN_NUM"}, {"PDTL_GUID", "PDTL_GUID"}}},
    // Invoices prepared for the accounting export
    {"QBOOKAR", "INV_NUM C10; CUST_NUM C60; INV_AMT N9,2; ACCOUNT1 C30; INCOME1 N9,2; DESC_INC1 C20;"
         "ACCOUNT2 C30; INCOME2 N9,2; DESC_INC2 C20; ACCOUNT3 C30; INCOME3 N9,2; DESC_INC3 C20;"
         "ACCOUNT4 C30; INCOME4 N9,2; DESC_INC4 C20; ACCOUNT5 C30; INCOME5 N9,2; DESC_INC5 C20;"
         "ACCOUNT6 C30; INCOME6 N9,2; DESC_INC6 C20; ACCOUNT7 C30; INCOME7 N9,2; DESC_INC7 C20;"
         "ACCOUNT8 C30; INCOME8 N9,2; DESC_INC8 C20; ACCOUNT9 C30; INCOME9 N9,2; DESC_INC9 C20;"
         "ACCOUNT10 C30; INCOME10 N9,2; DESC_INC10 C20; SALESTAX N9,2; TAX_DIST C25; FRT_AMT N9,2;"
         "COGS_AMT N9,2; INV_DATE D; SHIP_DATE D; SHIP_VIA C12; CODE C8; DESCRIP C18; PO_NUM C20;"
         "TERMS C20; NAME C30; ADDRESS_1 C30; ADDRESS_2 C30; CITY C30; STATE C2; ZIP C10; Country C3;"
         "PHONE C35; FAX C35",
     {{"CUST_NUM", "CUST_NUM;INV_NUM"}, {"INV_NUM", "INV_NUM"}}},
    // Account setup of the accounting export
    {"QBOOKARD", "AR_ACT C30; INC_ACT C30; INC_ACT2 C30; INC_ACT3 C30; INC_ACT4 C30; INC_ACT5 C30; INC_ACT6 C30;"
         "INC_ACT7 C30; INC_ACT8 C30; INC_ACT9 C30; INC_ACT10 C30; CASH_ACT C30; COGS_ACT C30;"
         "FREIGHTACT C30; INVEN_ACT C30; TAX_ACT C30; TERMS C20; TAXBOARD C30; START D; END D;"
         "TXT_FILE C34; ACCTG_TYPE C10",
     {}},
    // ZIP codes with city, state, area code, latitude, longitude and zone
    {"ZIPCODE", "ZIP C5; ZIPTYPE C1; CITY C30; CITYTYPE C1; STATENAME C20; STATE C2; AREA_CODE C3;"
         "LATITUDE N19,5; LONGITUDE N19,5; ZONE C1",
     {{"ZIP", "ZIP"}, {"CITY", "CITY;STATE", kCaseInsensitive}, {"AREA_CODE", "AREA_CODE"}}},
    // Working list of orders for label printing, with a printed flag
    {"DATATEMP", "Cust_Num C8; Order_Num N10,0; Order_Date D; Exported L; Po_Num C35; Pik_Date D; Pik_OnBy C8;"
         "Pik_Time C12; Del_Date D; Del_OnBy C8; Del_Time C12; Del_Name C60; Del_Other C60;"
         "Del_Street C60; Del_City C60; Del_State C2; Del_ZIP C10; Del_Ctry C3; Del_Contac C25;"
         "Del_Tele C18; Del_Show C20; Del_Booth C40; Dec_Value N10,2; Dec_ValueC C15; Cnf_Pieces N5,0;"
         "Box_num N5,0; Cnf_Weight N6,0; Contents C200; Special_In C200; Serv_Requ C15; Notetext C750;"
         "Ref_Num C30; LabelPrn L",
     {}},
    // Exchange copy of orders for the web side
    {"DIALDAT", "Order_Num C10; Order_Date D; Inv_NumC C10; Inv_Date D; Inv_Amt N10,2; Po_Num C35; Origin C7;"
         "Call_By C12; Cust_Num C8; Pickup_By C12; Dest C15; Pik_Date D; Pik_OnBy C8; Pik_Time C12;"
         "Pik_Name C60; Pik_Street C60; Pik_Other C60; Pik_City C60; Pik_State C2; Pik_ZIP C10;"
         "Pik_Ctry C25; Pik_Contac C25; Pik_Tele C18; Pik_Show C30; Del_Date D; Del_OnBy C8;"
         "Del_Time C12; Del_Name C60; Del_Other C60; Del_Street C60; Del_City C60; Del_State C2;"
         "Del_ZIP C10; Del_Ctry C3; Del_Contac C25; Del_Tele C18; Del_Show C30; Dec_Value N10,2;"
         "Crg_Weight N11,2; Cnf_Pieces N5,0; Cnf_Weight N6,0; Dim_Weight N6,0; Contents C200; Billing C1;"
         "Bill_Name C60; Bill_Oth C60; Bill_Str C60; Bill_City C60; Bill_State C2; Bill_ZIP C10;"
         "Bill_Ctry C3; Special_In C200; Cust_Name C30; Status C30; Scale_Af C5; Rate_Af N10,4;"
         "WRate_Af N9,2; Scale_Pu C3; Rate_Pu N8,2; WRate_Pu N9,2; Scale_Del C3; Rate_Del N8,2;"
         "WRate_Del N9,2; Scale_Val C3; WRate_Val N9,2; Scale_Misc C3; Rate_Misc N8,2; WRate_Misc N9,2;"
         "Serv_Requ C15; Mop C15; Airline C30; Air_Consol C1; Air_Serv C20; Air_AwbNum C30;"
         "Air_Truck C35; Ccn C3; Sign_By C20; Sign_Date D; Sign_Time C8; Cod_Amount N8,2; Cod_Fee N8,2;"
         "Pua_Name C35; Pua_Phone C35; Da_Name C35; Da_Phone C35; ChainCust C250; Image_Name C60;"
         "FreightNo C13; Pik_Booth C40; Del_Booth C40; Da_Num C8; Da_Charge N8,2; Notetext C750;"
         "Air_TrNum C8",
     {{"CUST_NUM", "CUST_NUM+DTOS(PIK_DATE)"}}},
    // Exchange copy of agents with their web passwords
    {"DIALDAT2", "AirPort C8; Password C15; Name C35; Address C35; City_St C35; State C2; ZIP C10; Country C3;"
         "Email C60; Phone C35",
     {{"AIRPORT", "AIRPORT"}}},
    // Exchange copy of customers with their web passwords
    {"DIALDAT3", "CUST_NUM C8; NAME C30; ADDRESS C30; CITY_ST C30; State C2; ZIP C10; Country C3; ATTENTION C30;"
         "PHONE C35; FAX C35; Email C60; CUST_PWD C10; BILL_NAME C35; BILL_OTHER C35; BILL_STR C35;"
         "BILL_CITY C35; Bill_State C2; Bill_ZIP C10; Bill_Ctry C3",
     {{"CUST_NUM", "CUST_NUM"}}},
    // Exchange copy of chain-of-custody stamps
    {"DIALDATCOC", "Order_Num C12; Stamp_Date D; Stamp_Time C10; Status C20; Comment C60",
     {}},
    // Settings of the companion scheduler program; this system only creates and converts it
    {"VANTREL_SCHEDULE", "AUTO_START L; AUTO_AGENT L; CUST_NOPWD L; SQLACCOUNT C10; POD_SHOW L; POD_RUN L; CREATE_ONL L;"
         "PASSIVE L; POD_START C5; POD_STOP C5; POD_INTERV C20; POD_LSTRUN C20; POD_HOST C60;"
         "POD_USERID C30; POD_PASS C30; POD_LOCDIR C60; POD_REMDIR C60; POD_IMGDIR C60; FTP_IMGDIR C60;"
         "POD_DATFIL C20; POD_MONTH N3,0; POD_IMG_UP L; RFP_SHOW L; RFP_RUN L; RFP_INTERV C20;"
         "RFP_LSTRUN C20; MYSQL_HOST C30; MYSQL_PORT N4,0; MYSQL_USER C15; MYSQL_PASS C15; MYSQL_DB C20;"
         "MYSQL_TABL C20; TAB_SHOW L; TAB_RUN L; TAB_INTERV C20; TAB_LSTRUN C20; TAB_HOST C60;"
         "TAB_USERID C30; TAB_PASS C30; TAB_LOCDIR C60; TAB_REMDIR C60; TAB_DONDIR C60; MP_SHOW L;"
         "MP_RUN L; XML_SHOW L; XML_RUN L; XML_INTERV C20; XML_LSTRUN C20; XML_FORMAT C20; XML_FILE C20;"
         "XML_HOST C60; XML_USERID C30; XML_PASS C30; XML_LOCDIR C60; XML_REMOTE C60",
     {}},
  };
  return rows;
}

// Tables with the fields of another table and tags of their own.
struct BorrowedRow {
  // The borrowed table's own name, upper case and without .DBF for the same exact-match reason as
  // a table row's name.
  const char* name;
  // Name of the table whose field list is copied. It must be a plain row, or a borrowed row listed
  // earlier, because buildAll looks it up only among the definitions already built when this row
  // is reached, and the match must be exact, so it is written in upper case.
  const char* fieldsOf;
  // Own tags only: none of the source table's tags are taken, so HAWBHIST, _IMPHAWB and _IMPCUST,
  // whose lists are empty, get no tags at all.
  std::vector<TagRow> tags;
};

// Six tables share another table's fields: five take HAWB's and _IMPCUST takes CUSTOMER's. As the
// fields are copied when the definitions are built, a field added to HAWB above also appears in
// HAWBHIST, QUOTE, HAWBTI, HAWBT and _IMPHAWB, which is why the update test expects HAWBTI's field
// names to equal HAWB's.
const std::vector<BorrowedRow>& borrowedRows() {
  static const std::vector<BorrowedRow> rows = {
    {"HAWBHIST", "HAWB", {}},
    {"QUOTE", "HAWB", {{"PO_NUM", "PO_NUM"}, {"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"}}},
    {"HAWBTI", "HAWB", {{"INV_NUMC", "INV_NUMC;CUST_NUM"}, {"LINK", "LINK"}}},
    {"HAWBT", "HAWB", {{"CUST_NUM", "CUST_NUM;ORDER_NUM"}, {"DA_NAME", "DA_NAME;DA_NUM;ORDER_NUM"}, {"LINK", "LINK"}}},
    {"_IMPHAWB", "HAWB", {}},
    {"_IMPCUST", "CUSTOMER", {}},
  };
  return rows;
}
// clang-format on

std::vector<TagDefinition> toTags(const std::vector<TagRow>& rows) {
  // Converts row by row and keeps their order, so a definition's tags come in the order written
  // above; an empty row list gives an empty tag list.
  std::vector<TagDefinition> tags;
  for (const TagRow& r : rows) {
    TagDefinition t;
    t.name = r.name;
    t.expression = r.key;
    // Both booleans come from the one flag, so at most one of them is true for any tag; kPlain
    // leaves both false.
    t.caseInsensitive = r.flag == kCaseInsensitive;
    t.descending = r.flag == kDescending;
    // Copied as written; only the HAWB OPEN_ rows carry a non-empty one.
    t.condition = r.condition;
    tags.push_back(std::move(t));
  }
  return tags;
}

std::string normalName(std::string_view name) {
  std::string n = engine::asciiUpper(name);
  // Runs after upper-casing, so .dbf and .Dbf go too. The size check leaves a bare .DBF of four
  // characters as it is instead of emptying it, and only the last four characters are compared, so
  // X.DBF.DBF loses a single ending and becomes X.DBF.
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DBF") == 0) n.resize(n.size() - 4);
  return n;
}

// Plain rows first, then borrowed rows, all appended to the same vector; that order is what lets a
// borrowed row find its source among the entries already there. The result lists every plain table
// in the order written, then the borrowed ones.
std::vector<TableDefinition> buildAll() {
  std::vector<TableDefinition> all;
  for (const TableRow& r : tableRows())
    all.push_back(TableDefinition{r.name, engine::parseFieldDefinitions(r.fields), toTags(r.tags)});
  for (const BorrowedRow& r : borrowedRows()) {
    // Searches by exact name over everything built so far, including earlier borrowed rows, so a
    // borrowed row can itself serve as the source of a later one.
    auto source =
        std::find_if(all.begin(), all.end(), [&](const TableDefinition& d) { return d.name == r.fieldsOf; });
    // The new definition gets its own copy of the source's field list, paired with the borrowed
    // row's tags, never the source's.
    all.push_back(TableDefinition{r.name, source->fields, toTags(r.tags)});
  }
  return all;
}

}  // namespace

// Built once on the first call; as the vector is const and never changed afterwards, references to
// it and pointers returned by findTableDefinition stay valid until the program ends. The update
// test hands this whole list to a Database through setKnownDefinitions.
const std::vector<TableDefinition>& allTableDefinitions() {
  static const std::vector<TableDefinition> all = buildAll();
  return all;
}

// Normalises the name, then scans the definitions in order and returns the first exact match, or
// nullptr when none matches, which callers must check. For example hawbti.DBF normalises to HAWBTI
// and yields the borrowed definition with HAWB's fields and HAWBTI's two tags; HAWB.BAK yields
// nullptr.
const TableDefinition* findTableDefinition(std::string_view name) {
  std::string wanted = normalName(name);
  for (const TableDefinition& d : allTableDefinitions())
    if (d.name == wanted) return &d;
  return nullptr;
}

// True for exactly three names after normalising: HAWBT, _IMPHAWB and _IMPCUST, in any case and
// with or without .DBF. The other borrowed tables, HAWBHIST, QUOTE and HAWBTI, give false, and so
// does any name that has no definition at all.
bool isWorkTable(std::string_view name) {
  std::string n = normalName(name);
  return n == "HAWBT" || n == "_IMPHAWB" || n == "_IMPCUST";
}

}  // namespace vantrel::db
