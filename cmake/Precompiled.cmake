# Precompiled headers and unity batches (both on by default, VELMORA_PCH and VELMORA_UNITY turn
# them off).
#
# Each library precompiles the Qt and standard headers of its layer and the project headers its
# files include most. A library passes its list up: one without a list of its own here (a new
# module) precompiles the list of the first library it links, so it needs no edit here. A header
# listed here must be reachable from the library's include roots (its own folder and the layers
# below it).
#
# Unity builds compile a library's .cpp files in batches of velmora_unity_batch. A file that
# cannot share a batch (a name in its anonymous namespace that another file of the library has
# too, a file-local macro, a `using namespace` that changes what another file's names mean) is
# listed in velmora_unity_skip and compiled on its own; the build's error names the unity file
# (build/src/CMakeFiles/velmora_<folder>.dir/Unity/unity_N_cxx.cxx) and the two definitions.
# Test programs are batched too; their files that clash (fixtures, case structs) are listed below.

option(VELMORA_PCH "Precompile Qt's and each library's most included headers" ON)
option(VELMORA_UNITY "Compile each library's and test program's sources in unity batches" ON)
set(velmora_unity_batch 8)

set(velmora_pch_std <algorithm> <functional> <map> <memory> <optional> <stdexcept> <utility>
  <vector>)
set(velmora_pch_qtcore <QDate> <QDir> <QFile> <QHash> <QList> <QObject> <QString> <QStringList>
  <QVariant>)
set(velmora_pch_qtwidgets <QAction> <QApplication> <QComboBox> <QDialog> <QHBoxLayout>
  <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPointer> <QPushButton> <QTableView> <QVBoxLayout>
  <QWidget>)

set(velmora_pch_base <QString> <cmath> <string> <vector> <base/Money.h>)
set(velmora_pch_store ${velmora_pch_std} ${velmora_pch_qtcore} <base/Money.h> <store/Error.h>
  <store/Database.h> <store/Schema.h> <store/Sql.h>)
set(velmora_pch_ui ${velmora_pch_store} ${velmora_pch_qtwidgets} <ui/Errors.h> <ui/DataSource.h>
  <ui/Messages.h>)
set(velmora_pch_report ${velmora_pch_ui} <QPainter> <QPrinter> <report/Page.h>)
set(velmora_pch_core ${velmora_pch_ui} <store/Table.h> <store/Transaction.h> <ui/Buttons.h>
  <ui/DbGrid.h> <ui/Dialog.h> <ui/FormRegistry.h> <ui/Hourglass.h> <core/ModuleContext.h>)

# Test programs precompile their library's list and GoogleTest's headers.
set(velmora_pch_tests <gtest/gtest.h> <gmock/gmock.h> <QTest>)

# Library files compiled alone, outside the unity batches (paths from the project's root): each
# defines a file-local name (in an anonymous namespace, or static) that an earlier file of its
# library defines too.
set(velmora_unity_skip
  src/inventory/InvHistoryForm.cpp
  src/inventory/InvHistoryReport.cpp
  src/inventory/InvTotalsForm.cpp
  src/inventory/InvTotalsReport.cpp
  src/inventory/ReceiptsForm.cpp
  src/inventory/ReceiptsReport.cpp
  src/inventory/StockPosting.cpp
  src/inventory/ValueByItemReport.cpp
  src/inventory/ValueByItemWhseReport.cpp
  src/inventory/ValueByTypeItemReport.cpp
  src/inventory/ValueByTypeItemWhseReport.cpp
  src/inventory/ValueByTypeReport.cpp
  src/inventory/ValueReport.cpp
  src/ledger/FinancialStmtForm.cpp
  src/ledger/FinancialStmtLineForm.cpp
  src/ledger/GLAccountForm.cpp
  src/ledger/GLBalancesForm.cpp
  src/ledger/GLBudget.cpp
  src/ledger/GLBudgetAccountForm.cpp
  src/ledger/GLBudgetForm.cpp
  src/ledger/GLHistoryForm.cpp
  src/ledger/GLHistoryReport.cpp
  src/ledger/GeneralLedgerReport.cpp
  src/ledger/JVForm.cpp
  src/ledger/JVsForm.cpp
  src/ledger/JVsReport.cpp
  src/ledger/MasterForms.cpp
  src/ledger/TrialBalanceReport.cpp
  src/shell/ImportRules.cpp
  src/shell/IniFile.cpp
  src/shell/PackForm.cpp
  src/shell/Security.cpp
  src/shell/UserForm.cpp
  src/shell/UsersForm.cpp
  src/store/Counter.cpp
  src/store/Query.cpp
  src/store/ServerConnection.cpp
  src/store/SqlTranslate.cpp)

# Test files compiled alone, for the same reason (test programs are batched like the libraries;
# file-local fixtures, case structs and helpers are the usual clash).
list(APPEND velmora_unity_skip
  tests/core/PostingDialogTest.cpp
  tests/core/PartyNumbersTest.cpp
  tests/core/PostingPeriodTest.cpp
  tests/inventory/InventoryMastersTest.cpp
  tests/inventory/ItemTypesTreeTest.cpp
  tests/inventory/StockPostingTest.cpp
  tests/inventory/StockValueReportsTest.cpp
  tests/ledger/GLHistoryTest.cpp
  tests/ledger/GLReportsTest.cpp
  tests/ledger/JVsFormTest.cpp
  tests/ledger/JVsPostFormTest.cpp
  tests/ledger/VoucherWriterTest.cpp
  tests/ledger/YearEndTest.cpp
  tests/report/FormatTest.cpp
  tests/report/PdfTextTest.cpp
  tests/sales/ARInvoicePrintReportTest.cpp
  tests/sales/CusTypesTreeTest.cpp
  tests/sales/CustomerEditorTest.cpp
  tests/sales/CustomerListTest.cpp
  tests/sales/SalesmenTest.cpp
  tests/shell/ImportFormTest.cpp
  tests/shell/IniFileTest.cpp
  tests/shell/KorvantaFormStartTest.cpp
  tests/shell/SecurityTest.cpp
  tests/shell/UserEditorTest.cpp
  tests/store/DatasetNoticeTest.cpp
  tests/store/ServerConnectionTest.cpp
  tests/store/ServerMaintenanceTest.cpp
  tests/store/TransactionTest.cpp)
# The retail invoice posting and printing.
list(APPEND velmora_unity_skip
  src/retail/RetailInvoiceReport.cpp
  src/retail/ARInvoicesPOSPrintForm.cpp
  tests/retail/RetailPostingTest.cpp
  tests/retail/RetailPostingDialogTest.cpp
  tests/retail/RetailPrintTest.cpp)

# Files compiled without the precompiled header and outside the batches: a file-local name of
# theirs is also declared by a header of the list (the header's name would become ambiguous).
set(velmora_pch_skip
  src/store/ReadOnlyFile.cpp)

# velmora_build_speed(<target> <list> [UNITY] [REUSE <owner>]): sets the target's precompiled
# headers (<list>, or with REUSE the header <owner> precompiled, which is then not built again)
# and, with UNITY, its unity batches; records the list and the header's owner for the targets that
# link it.
function(velmora_build_speed target list)
  cmake_parse_arguments(ARG "UNITY" "REUSE" "" ${ARGN})
  set_property(TARGET ${target} PROPERTY VELMORA_PCH_HEADERS "${list}")
  if(ARG_REUSE)
    set_property(TARGET ${target} PROPERTY VELMORA_PCH_OWNER ${ARG_REUSE})
  else()
    set_property(TARGET ${target} PROPERTY VELMORA_PCH_OWNER ${target})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  if(VELMORA_UNITY AND ARG_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${velmora_unity_batch})
    # In a batch a .cpp is an included file, and gcc takes a class of it holding a type from the
    # file's anonymous namespace for a header's class that every includer would redefine.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  foreach(src ${srcs})
    get_filename_component(abs ${src} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(rel IN_LIST velmora_unity_skip)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    if(rel IN_LIST velmora_pch_skip)
      # Alone also outside the batches, where an earlier file brings the header in.
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
        SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(VELMORA_PCH AND ARG_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE})
  elseif(VELMORA_PCH AND list)
    target_precompile_headers(${target} PRIVATE ${list})
  endif()
endfunction()

# The list a library precompiles: its own when this file has one, else its first dependency's,
# whose precompiled header it then reuses (<owner_out> names the target that builds it; empty when
# the library builds its own). A header costs half a minute or more to precompile, more than the
# few batches of a module save with a header of their own, so the modules above core share core's.
function(velmora_pch_list folder deps out owner_out)
  set(${owner_out} "" PARENT_SCOPE)
  if(DEFINED velmora_pch_${folder})
    set(${out} "${velmora_pch_${folder}}" PARENT_SCOPE)
    return()
  endif()
  foreach(dep ${deps})
    if(TARGET ${dep} AND dep MATCHES "^velmora_")
      get_target_property(list ${dep} VELMORA_PCH_HEADERS)
      if(list)
        get_target_property(owner ${dep} VELMORA_PCH_OWNER)
        get_target_property(type ${owner} TYPE)
        if(owner AND NOT type STREQUAL "INTERFACE_LIBRARY")
          set(${owner_out} ${owner} PARENT_SCOPE)
        endif()
        set(${out} "${list}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
